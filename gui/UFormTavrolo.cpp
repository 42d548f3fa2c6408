/*
 * Builds the main window, whose option buttons are turned into a command line for the tools, and
 * starts runs in the output window. createControls and createMenus build the widgets. Each radio
 * toggle, library change, node-extension keystroke and Refresh calls BuildCommandLine. That method
 * reads every control, TableFile and the table's leading keywords, rewrites EditCmd, then shows,
 * hides or greys the panels and sets the caption. FormShow runs once, on the first showing: it
 * loads TAVROLO.CFG, takes the table from the parameters and builds the first command line.
 * Run2Click hands EditCmd's text to FormGo, and the running flag turns away a second run or an
 * Open during one.
 */
#include "gui/UFormTavrolo.h"

#include "gui/DesktopOpener.h"
#include "gui/RegularFile.h"
#include "gui/UConfig.h"
#include "gui/UFormAbout.h"
#include "gui/UFormGo.h"
#include "handover/OutputFormat.h"
#include "handover/Version.h"
#include "host/Dos.h"
#include "host/PathCase.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace gui {

TFormTavrolo* FormTavrolo = nullptr;

namespace {

/// An option of the tool command line without its blank: '/' and the letter.
QString optionLetter(char letter) {
    // For a letter 'x' the result is "/x"; optionWord below appends the blank to give "/x ".
    return QStringLiteral("/") + QLatin1Char(letter);
}

/// An option of the tool command line and the blank after it.
QString optionWord(char letter) {
    return optionLetter(letter) + QLatin1Char(' ');
}

/// Shows a file dialog modally. Qt's own dialog can leave its list of matching names on the
/// screen when Enter confirms it while the list is open; the list would also take the next key.
int execFileDialog(QFileDialog* dialog) {
    const int result = dialog->exec();
    // Runs after the dialog has closed, whatever its result, hiding any completer popup still on
    // the screen.
    for (const QCompleter* completer : dialog->findChildren<QCompleter*>()) {
        if (completer->popup()->isVisible()) {
            completer->popup()->hide();
        }
    }
    return result;
}

// Caption prefix of the version and a dash; BuildCommandLine appends the table's file name to it.
const QString kCaptionHead = QStringLiteral("Tavrolo ") + versionText() + QStringLiteral("  -  ");
// Passed as the attribute mask to FindFirstEntry when FillLibraryList lists the library files.
constexpr int kAllEntryKinds = 63;
// Room between a label and the control it names, and between the rows of a group.
constexpr int kLabelGap = 12;
constexpr int kRowGap = 2;
constexpr int kButtonGap = 6;

qsizetype lastSeparator(const QString& path) {
    // Both '/' and '\\' count as separators. The result is -1 when neither occurs, so dirPart
    // gives "" and filePart the whole path. For "a/b\\c.tbl" the index is 3, giving dirPart
    // "a/b\\" and filePart "c.tbl".
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

/// The directory part of a path, with its trailing separator; empty without one.
QString dirPart(const QString& path) {
    return path.left(lastSeparator(path) + 1);
}

QString filePart(const QString& path) {
    return path.mid(lastSeparator(path) + 1);
}

bool fileExists(const QString& path) {
    return host::fileExists(path.toStdString());
}

/// Whether both paths name one file here: under another case of a letter, or through a link.
bool sameFile(const QString& a, const QString& b) {
    // The error_code overload returns false instead of throwing when either path cannot be
    // checked, so a path that does not exist yet never counts as the table.
    std::error_code error;
    return std::filesystem::equivalent(host::resolveExisting(a.toStdString()),
                                       host::resolveExisting(b.toStdString()), error);
}

QString nativeArgument(const QString& text) {
    return QString::fromStdString(host::nativePath(text.toStdString()));
}

/// Every run leaves the table's directory current, so a relative path is taken from the
/// directory the program started in, once, before it would name another file.
QString fromStartDirectory(const QString& path) {
    // Empty and absolute paths come back unchanged. With the current directory /work, "t/../x.tbl"
    // becomes "/work/x.tbl", since cleanPath drops the "." and ".." parts.
    if (path.isEmpty() || !QFileInfo(path).isRelative()) {
        return path;
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

/// The tools split the command line at blanks and the expander's log at blanks, tabs, ',', ';'
/// and '|', so a table name holding one of them would be read as two names.
bool runnableTableName(const QString& name) {
    // An empty name holds none of the characters and passes.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(',') ||
               c == QLatin1Char(';') || c == QLatin1Char('|');
    });
}

QWidget* makePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QHBoxLayout* rowLayout(QWidget* panel) {
    auto* layout = new QHBoxLayout(panel);
    // No margins of its own, so a row panel fills its grid cell exactly; the buttons inside it are
    // kButtonGap apart.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonGap);
    return layout;
}

QGridLayout* labelGrid(QWidget* parent) {
    auto* grid = new QGridLayout(parent);
    grid->setHorizontalSpacing(kLabelGap);
    grid->setVerticalSpacing(kRowGap);
    return grid;
}

/// A panel that only some formats show keeps its room while hidden, so the controls around it
/// stay where they are when the format changes.
void keepRoomWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    // Without this, hiding the panel would free its room and the layout would move the controls
    // below it.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

unsigned char lowerAscii(char c) {
    // Only 'A' to 'Z' are folded. Other bytes compare as unsigned values, so bytes of 128 and
    // above, as in UTF-8, sort after all ASCII.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

/// File names in the order a listing here shows them: ASCII letters without regard to case, as
/// names are compared when files are opened; names equal so in byte order.
bool nameBefore(const std::string& a, const std::string& b) {
    const auto folded = [](char x, char y) { return lowerAscii(x) < lowerAscii(y); };
    // Example: "b.lib" against "A.lib" folds to 'a' < 'b', so "A.lib" comes first. Neither of
    // "A.lib" and "a.lib" is before the other when folded, so byte order decides and 'A' (0x41)
    // puts "A.lib" first. This yields the strict weak ordering that std::sort requires.
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) {
        return false;
    }
    return a < b;
}

void showFileError(QWidget* parent, const QString& what, const QString& path,
                   const QString& reason) {
    // The message reads as the action, the path with native separators, a colon and the reason,
    // such as "Cannot write <path>: <error>".
    QMessageBox::warning(
        parent, QCoreApplication::applicationName(),
        QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), reason));
}

} // namespace

TFormTavrolo::TFormTavrolo(QStringList parameters, QWidget* parent)
    : QMainWindow(parent), parameters(std::move(parameters)) {
    setObjectName(QStringLiteral("FormTavrolo"));
    setWindowTitle(QStringLiteral("Tavrolo Etc."));
    createControls();
    createMenus();
}

TFormTavrolo::~TFormTavrolo() = default;

QRadioButton* TFormTavrolo::addRadio(QWidget* parent, const char* name, const QString& caption,
                                     bool checked) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // The check is set before the connection below, so creating the buttons runs no
    // BuildCommandLine while later controls do not exist yet.
    button->setChecked(checked);
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
        // toggled fires for the button turned off as well as the one turned on; reacting only to
        // the one turned on rebuilds once per switch.
        if (on) {
            Button1Click();
        }
    });
    // The button is appended to the parent's layout when there is one; a parent without a layout
    // leaves its placement to the caller.
    if (parent->layout() != nullptr) {
        parent->layout()->addWidget(button);
    }
    return button;
}

void TFormTavrolo::createControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    setCentralWidget(central);

    LabelWD = makeLabel(central, "LabelWD", QStringLiteral("LabelWD"));
    LabelWD->setAutoFillBackground(true);
    QPalette workspace = LabelWD->palette();
    // Dark background and base-coloured text, both taken from the current palette, so the bar
    // follows the style's colours.
    workspace.setColor(QPalette::Window, workspace.color(QPalette::Dark));
    workspace.setColor(QPalette::WindowText, workspace.color(QPalette::Base));
    LabelWD->setPalette(workspace);
    LabelWD->setMargin(3);
    // A long work directory is cut at the window's edge instead of widening the window.
    LabelWD->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // Minimisation options: one panel per group, so each pair of buttons excludes only itself.
    GroupBox1 = new QGroupBox(QStringLiteral("Minimization Options"), central);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid1 = labelGrid(GroupBox1);
    QWidget* panel1 = makePanel(GroupBox1, "Panel1");
    // The returned layout is not needed: installed on the panel, it is what addRadio finds through
    // parent->layout().
    rowLayout(panel1);
    RadioButton21 = addRadio(panel1, "RadioButton21", QStringLiteral("MOM"), true);
    CBOptionS = addRadio(panel1, "CBOptionS", QStringLiteral("SOM"), false);
    QWidget* panel2 = makePanel(GroupBox1, "Panel2");
    rowLayout(panel2);
    RadioButton4 = addRadio(panel2, "RadioButton4", QStringLiteral("SOP"), true);
    CBOptionP = addRadio(panel2, "CBOptionP", QStringLiteral("POS"), false);
    QWidget* panel3 = makePanel(GroupBox1, "Panel3");
    rowLayout(panel3);
    RadioButton6 = addRadio(panel3, "RadioButton6", QStringLiteral("On Cover"), true);
    CBOptionO = addRadio(panel3, "CBOptionO", QStringLiteral("Off Cover"), false);
    // Each row has a caption in column 0 and its pair of buttons in column 1.
    grid1->addWidget(makeLabel(GroupBox1, "Label3", QStringLiteral("Minimization Method:")), 0, 0);
    grid1->addWidget(panel1, 0, 1);
    grid1->addWidget(makeLabel(GroupBox1, "Label4", QStringLiteral("Minimization Result:")), 1, 0);
    grid1->addWidget(panel2, 1, 1);
    grid1->addWidget(makeLabel(GroupBox1, "Label5", QStringLiteral("Minimized Cover:")), 2, 0);
    grid1->addWidget(panel3, 2, 1);

    // Output format, with the library, polarity and node extension that some formats take.
    GroupBox2 = new QGroupBox(QStringLiteral("Output Format"), central);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* box2 = new QVBoxLayout(GroupBox2);
    CBOptionT = addRadio(GroupBox2, "CBOptionT", QStringLiteral("Table"), true);
    CBOptionF = addRadio(GroupBox2, "CBOptionF", QStringLiteral("Quellbor Netlist"), false);
    CBOptionD = addRadio(GroupBox2, "CBOptionD", QStringLiteral("Schematic Drawing"), false);
    CBOptionE = addRadio(GroupBox2, "CBOptionE", QStringLiteral("Logic Equations"), false);
    CBOptionA = addRadio(GroupBox2, "CBOptionA", QStringLiteral("ABEL"), false);
    // The library's polarity buttons lie inside this group too; without a group of their own
    // the chosen format would count them as its neighbours and a click on it would clear it.
    auto* formats = new QButtonGroup(GroupBox2);
    for (QRadioButton* format : {CBOptionT, CBOptionF, CBOptionD, CBOptionE, CBOptionA}) {
        formats->addButton(format);
    }
    PanelOutputFormat = makePanel(GroupBox2, "PanelOutputFormat");
    keepRoomWhenHidden(PanelOutputFormat);
    // Each label above its control, so that the column is no wider than the widest control.
    auto* formatColumn = new QVBoxLayout(PanelOutputFormat);
    formatColumn->setContentsMargins(0, 0, 0, 0);
    formatColumn->setSpacing(0);
    CBLibrary = new QComboBox(PanelOutputFormat);
    CBLibrary->setObjectName(QStringLiteral("CBLibrary"));
    // Editable with NoInsert: a typed name is not added to the list, but currentText changes as it
    // is typed and BuildCommandLine uses it.
    CBLibrary->setEditable(true);
    CBLibrary->setInsertPolicy(QComboBox::NoInsert);
    // A placeholder only; FillLibraryList clears the list and fills it from the library directory.
    CBLibrary->addItem(QStringLiteral("GENERICS.LIB"));
    connect(CBLibrary, &QComboBox::currentTextChanged, this, &TFormTavrolo::CBLibraryChange);
    QWidget* polarity = makePanel(PanelOutputFormat, "PanelPolarity");
    rowLayout(polarity);
    CBOptionsI = addRadio(polarity, "CBOptionsI", QStringLiteral("Normal"), true);
    CBOptionI = addRadio(polarity, "CBOptionI", QStringLiteral("Inverted"), false);
    // Half of kLabelGap, 6 pixels, separates each caption from the control above it.
    formatColumn->addSpacing(kLabelGap / 2);
    formatColumn->addWidget(
        makeLabel(PanelOutputFormat, "Label6", QStringLiteral("Gate Library:")));
    formatColumn->addSpacing(kRowGap);
    formatColumn->addWidget(CBLibrary);
    formatColumn->addSpacing(kLabelGap / 2);
    formatColumn->addWidget(
        makeLabel(PanelOutputFormat, "Label7", QStringLiteral("Gate Polarity:")));
    formatColumn->addSpacing(kRowGap);
    formatColumn->addWidget(polarity);
    box2->addWidget(PanelOutputFormat);
    PanelNodeExtention = makePanel(GroupBox2, "PanelNodeExtention");
    keepRoomWhenHidden(PanelNodeExtention);
    QHBoxLayout* nodeRow = rowLayout(PanelNodeExtention);
    nodeRow->setSpacing(kLabelGap);
    nodeRow->addWidget(
        makeLabel(PanelNodeExtention, "Label8", QStringLiteral("Netlist Node Extension:")));
    EditNNE = new QLineEdit(PanelNodeExtention);
    EditNNE->setObjectName(QStringLiteral("EditNNE"));
    // At most two characters; textChanged rebuilds the command line on every keystroke.
    EditNNE->setMaxLength(2);
    EditNNE->setMaximumWidth(48);
    connect(EditNNE, &QLineEdit::textChanged, this, &TFormTavrolo::Button1Click);
    nodeRow->addWidget(EditNNE);
    nodeRow->addStretch();
    box2->addWidget(PanelNodeExtention);
    box2->addStretch();

    // State-machine options; the group is enabled only for tables with a STATES section.
    GroupBoxState = new QGroupBox(QStringLiteral("State Machine Options"), central);
    GroupBoxState->setObjectName(QStringLiteral("GroupBoxState"));
    // Kept as a member because BuildCommandLine moves Label9 within this grid.
    stateGrid = labelGrid(GroupBoxState);
    Label9 = makeLabel(GroupBoxState, "Label9", QStringLiteral("Flipflop Type:"));
    Panel6 = makePanel(GroupBoxState, "Panel6");
    keepRoomWhenHidden(Panel6);
    rowLayout(Panel6);
    FlipD = addRadio(Panel6, "FlipD", QStringLiteral("D"), true);
    FlipT = addRadio(Panel6, "FlipT", QStringLiteral("T"), false);
    FlipJK = addRadio(Panel6, "FlipJK", QStringLiteral("JK"), false);
    FlipSR = addRadio(Panel6, "FlipSR", QStringLiteral("SR"), false);
    Label10 = makeLabel(GroupBoxState, "Label10", QStringLiteral("Moore Enforcement:"));
    Panel7 = makePanel(GroupBoxState, "Panel7");
    rowLayout(Panel7);
    RadioButton18 = addRadio(Panel7, "RadioButton18", QStringLiteral("No"), true);
    CBoptionM = addRadio(Panel7, "CBoptionM", QStringLiteral("Yes"), false);
    PanelNoRegisterOutput = makePanel(GroupBoxState, "PanelNoRegisterOutput");
    keepRoomWhenHidden(PanelNoRegisterOutput);
    QHBoxLayout* registerRow = rowLayout(PanelNoRegisterOutput);
    auto* label11 =
        makeLabel(PanelNoRegisterOutput, "Label11", QStringLiteral("State Register Output:"));
    registerRow->addWidget(label11);
    // The row's own spacing of kButtonGap (6) plus this 6 gives the 12-pixel kLabelGap that the
    // other groups put after a caption.
    registerRow->addSpacing(kLabelGap - kButtonGap);
    RadioButton20 = addRadio(PanelNoRegisterOutput, "RadioButton20", QStringLiteral("No"), true);
    CBOptionR = addRadio(PanelNoRegisterOutput, "CBOptionR", QStringLiteral("Yes"), false);
    registerRow->addStretch();
    stateGrid->addWidget(Label9, 0, 0);
    stateGrid->addWidget(Panel6, 0, 1);
    stateGrid->addWidget(Label10, 1, 0);
    stateGrid->addWidget(Panel7, 1, 1);
    // The register row spans both columns; column 2's stretch takes the spare width, so the first
    // two columns keep their natural widths.
    stateGrid->addWidget(PanelNoRegisterOutput, 2, 0, 1, 2);
    stateGrid->setColumnStretch(2, 1);

    // The placeholder text is replaced by BuildCommandLine during FormShow.
    EditCmd = new QLineEdit(QStringLiteral("EditCmd"), central);
    EditCmd->setObjectName(QStringLiteral("EditCmd"));
    EditCmd->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    CBDebug = new QCheckBox(QStringLiteral("debug"), central);
    CBDebug->setObjectName(QStringLiteral("CBDebug"));
    // Matters only when DEBUG is ON; Run2Click turns on host::DebugLog only when both are set.
    CBDebug->setChecked(true);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(GroupBoxState);
    auto* options = new QHBoxLayout;
    // The left column and the output-format group share the width 3:2.
    options->addLayout(left, 3);
    options->addWidget(GroupBox2, 2);
    auto* debugRow = new QHBoxLayout;
    debugRow->addWidget(EditCmd, 1);
    debugRow->addWidget(CBDebug);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBoxState}) {
        // Each of the three groups received a layout above, so none of these pointers is null
        // here.
        box->layout()->setContentsMargins(6, 2, 6, 2);
    }
    box2->setSpacing(kRowGap);
    layout->addWidget(LabelWD);
    layout->addLayout(options, 1);
    layout->addLayout(debugRow);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be accepted.
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters(
        {QStringLiteral("Table Files (*.tbl)"), QStringLiteral("All Files (*)")});
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    // Any name, existing or new, can be accepted for saving.
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
}

void TFormTavrolo::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto addMenu = [&](const char* name, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    auto addItem = [&](QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& shortcut, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        // The handler is a member-function pointer, bound to this window.
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto addSeparator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };

    QMenu* file1 = addMenu("File1", QStringLiteral("File"));
    QAction* open1 = addItem(file1, "Open1", QStringLiteral("Open..."),
                             QKeySequence(Qt::CTRL | Qt::Key_O), &TFormTavrolo::SpeedButton1Click);
    QAction* saveOutput1 =
        addItem(file1, "SaveOutput1", QStringLiteral("Save Output..."),
                QKeySequence(Qt::CTRL | Qt::Key_S), &TFormTavrolo::SaveOutput1Click);
    addSeparator(file1, "N1");
    addItem(file1, "Exit1", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_F4),
            &TFormTavrolo::Exit1Click);

    QMenu* run1 = addMenu("Run1", QStringLiteral("Run"));
    QAction* edit1 = addItem(run1, "Edit1", QStringLiteral("Edit"), QKeySequence(Qt::Key_F3),
                             &TFormTavrolo::Edit1Click);
    QAction* refresh1 = addItem(run1, "Refresh1", QStringLiteral("Refresh"),
                                QKeySequence(Qt::Key_F5), &TFormTavrolo::Refresh1Click);
    QAction* run2 = addItem(run1, "Run2", QStringLiteral("Minimize"), QKeySequence(Qt::Key_F9),
                            &TFormTavrolo::Run2Click);
    sharedCommands = {open1, saveOutput1, edit1, refresh1, run2};

    QMenu* help1 = addMenu("Help1", QStringLiteral("Help"));
    // Ten hidden items. Their object names are the caption with a "1" appended: k = 1 gives
    // "Help11", k = 10 gives "Help101".
    for (int k = 1; k <= 10; ++k) {
        // Filled and shown by the configuration's HELP lines.
        QAction* item = help1->addAction(QStringLiteral("Help%1").arg(k));
        item->setObjectName(QStringLiteral("Help%1").arg(k) + QLatin1Char('1'));
        item->setVisible(false);
    }
    addSeparator(help1, "N2");
    addItem(help1, "About1", QStringLiteral("About..."), QKeySequence(Qt::CTRL | Qt::Key_A),
            &TFormTavrolo::About1Click);
}

void TFormTavrolo::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The shown flag limits FormShow to the first show event; later shows, such as a restore from
    // minimised, reload nothing.
    if (!shown) {
        shown = true;
        FormShow();
    }
}

void TFormTavrolo::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange arrives both when the window gains activation and when it loses it;
    // isActiveWindow limits the call to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

void TFormTavrolo::FormShow() {
    TableFile = QString::fromStdString(host::ProgramDir()) + QStringLiteral("unknown.tbl");
    // LoadSettings sets TableFile again, from WORKDIR or the program directory; the command-line
    // parameters below take precedence over both.
    LoadSettings();
    if (!parameters.isEmpty()) {
        // A path with blanks arrives split into several parameters.
        TableFile = nativeArgument(parameters.first());
        // Parameters are rejoined with blanks until the result names an existing file. For "my"
        // and "t.tbl", "my" is tried first and then "my t.tbl". When no join exists, the first
        // parameter alone is kept.
        for (qsizetype next = 1; !fileExists(TableFile) && next < parameters.size(); ++next) {
            TableFile += QLatin1Char(' ') + nativeArgument(parameters[next]);
        }
        if (!fileExists(TableFile)) {
            TableFile = nativeArgument(parameters.first());
        }
    }
    // Resolved now, before any run changes the current directory.
    TableFile = fromStartDirectory(TableFile);
    BuildCommandLine();
    move(40, 40);
    // The first activation follows the showing; the debug controls must be right at once.
    FormActivate();
    // Once only: from now on the window keeps the size its user gives it. A font that needs
    // more room than the design size gets the window's smallest size instead.
    centralWidget()->layout()->activate();
    layout()->activate();
    resize(designSize());
}

QSize TFormTavrolo::designSize() const {
    // 563x336 at up to 100 DPI, 692x412 above. With debug 32 pixels are added for the EditCmd row,
    // so 120 DPI with debug gives 692x444.
    QSize size = logicalDpiY() <= 100 ? QSize(563, 336) : QSize(692, 412);
    if (DebugEnabled) {
        size.rheight() += 32;
    }
    return size;
}

void TFormTavrolo::FormActivate() {
    EditCmd->setVisible(DebugEnabled);
    CBDebug->setVisible(DebugEnabled);
}

void TFormTavrolo::LoadSettings() {
    Config = new TConfig(this);
    // The values are read below by index, keys[0] to keys[3], so this order must match those
    // reads.
    std::vector<ConfigKey> keys{{QStringLiteral("TAVROLO_PATH"), true, {}},
                                {QStringLiteral("WORKDIR"), true, {}},
                                {QStringLiteral("DEBUG"), false, {}},
                                {QStringLiteral("DEFAULT_LIB"), false, {}}};
    // These defaults stay when the configuration cannot be read or a key's value is empty.
    LibraryDir = TConfig::WithBackslash(QString::fromStdString(host::ProgramDir()));
    TableFile = LibraryDir + QStringLiteral("unknown.tbl");
    DebugEnabled = false;
    QString defaultLibrary;
    if (Config->ReadConfig(QStringLiteral("TAVROLO.CFG"), keys)) {
        if (!keys[0].Value.isEmpty()) {
            LibraryDir = keys[0].Value;
        }
        if (!keys[1].Value.isEmpty()) {
            TableFile = keys[1].Value + QStringLiteral("unknown.tbl");
        }
        // The comparison is case-sensitive, so only exactly "ON" enables debug; "on" does not.
        DebugEnabled = keys[2].Value == QStringLiteral("ON");
        defaultLibrary = keys[3].Value;
    }
    // A relative TAVROLO_PATH is taken from the start directory and given a trailing backslash
    // before library files are searched in it.
    LibraryDir = TConfig::WithBackslash(fromStartDirectory(LibraryDir));
    Config->SetHelpDir(LibraryDir);
    FillLibraryList(defaultLibrary);
}

void TFormTavrolo::FillLibraryList(const QString& defaultName) {
    // Clearing and refilling the list would otherwise emit currentTextChanged and run
    // CBLibraryChange at every step.
    const QSignalBlocker blocker(CBLibrary);
    CBLibrary->clear();
    int chosen = 0;
    host::SearchRec entry;
    // A LibraryDir of "C:\\lib\\" gives the pattern "C:\\lib\\*.lib".
    const std::string pattern = (LibraryDir + QStringLiteral("*.lib")).toStdString();
    std::vector<std::string> names;
    // The loop stops at the first nonzero return code; FindCloseEntry is called afterwards in
    // every case, including when nothing matched.
    for (int rc = host::FindFirstEntry(pattern, kAllEntryKinds, entry); rc == 0;
         rc = host::FindNextEntry(entry)) {
        names.push_back(entry.Name);
    }
    host::FindCloseEntry(entry);
    // The directory's own order means nothing to a user looking for a name.
    std::sort(names.begin(), names.end(), nameBefore);
    for (const std::string& found : names) {
        const QString name = QString::fromStdString(found);
        // Case is folded for ASCII letters only, as in every other name comparison.
        if (upperCase(name) == upperCase(defaultName)) {
            // When several names match, for instance two that differ only in case, the last in
            // sorted order is chosen. Without a match, index 0 is chosen.
            chosen = CBLibrary->count();
        }
        CBLibrary->addItem(name);
    }
    if (CBLibrary->count() > 0) {
        CBLibrary->setCurrentIndex(chosen);
    } else {
        // With no library found, the edit text is emptied, so a netlist or schematic option is
        // written without a library name.
        CBLibrary->setEditText(QString());
    }
}

QString TFormTavrolo::FirstWordOf(const QString& line) {
    qsizetype i = 0;
    // Leading blanks and tabs are skipped. A line that is then empty, or starts with '"' or '#',
    // has no first word.
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t'))) {
        ++i;
    }
    if (i >= line.size() || line[i] == QLatin1Char('"') || line[i] == QLatin1Char('#')) {
        return {};
    }
    QString rest = line.mid(i);
    rest.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    // Example: "  table\tx" gives "TABLE", since tabs count as blanks once they have been
    // replaced.
    return upperCase(blank < 0 ? rest : rest.left(blank));
}

bool TFormTavrolo::IsStateMachineTable(const QString& path) {
    QFile file;
    // A named pipe chosen as the table would hold the window until something writes into it.
    if (path.isEmpty() ||
        !openRegularFile(QString::fromStdString(host::resolveExisting(path.toStdString())), file)
             .opened) {
        return false;
    }
    // The table is split at '\n'; the CR chop below lets CR LF files match as well.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString word = FirstWordOf(line);
        // Lines are scanned in order: STATES means true, while lines led by TABLE, INPUT or
        // OUTPUT, or with no first word, are passed over. Any other first word ends the scan with
        // false. "TABLE t", "INPUT a", "STATES s" gives true; "TABLE t" followed by "FUNCTION f"
        // gives false.
        if (word == QStringLiteral("STATES")) {
            return true;
        }
        if (!word.isEmpty() && word != QStringLiteral("TABLE") && word != QStringLiteral("INPUT") &&
            word != QStringLiteral("OUTPUT")) {
            return false;
        }
    }
    return false;
}

void TFormTavrolo::BuildCommandLine() {
    const bool netlist = CBOptionF->isChecked();
    const bool schematic = CBOptionD->isChecked();
    const bool abel = CBOptionA->isChecked();

    // Moore enforcement left selected from a state table would make a function table fail.
    const bool stateMachine = IsStateMachineTable(TableFile);

    // The leading blank is removed again when no option follows. With every control at its initial
    // state and table x.tbl, the result is "x.tbl D ".
    QString line = QStringLiteral(" ");
    if (CBOptionS->isChecked()) {
        line += optionWord(handover::kSingleOutputOption);
    }
    if (CBOptionE->isChecked()) {
        line += optionWord(handover::kEquationsOption);
    }
    if (CBOptionO->isChecked()) {
        line += optionWord(handover::kOffCoverOption);
    }
    if (CBoptionM->isChecked() && stateMachine) {
        line += optionWord(handover::kMooreOption);
    }
    if (abel) {
        line += optionWord(handover::kAbelOption);
    }
    if (CBOptionP->isChecked()) {
        line += optionWord(handover::kProductOfSumsOption);
    }
    if (netlist || schematic) {
        // The letter, the library name without ".lib" and an optional "/extension" form one word.
        // "GENERICS.LIB" with extension "N1" gives the letter, then "GENERICS/N1 ". The ".LIB"
        // test ignores case, and filePart drops any directory typed into the combo.
        line += optionLetter(netlist ? handover::kNetlistOption : handover::kSchematicOption);
        QString library = filePart(CBLibrary->currentText());
        const qsizetype dot = library.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && upperCase(library.mid(dot)) == QStringLiteral(".LIB")) {
            library.chop(4);
        }
        line += library;
        if (netlist && !EditNNE->text().isEmpty()) {
            line += QLatin1Char('/') + EditNNE->text();
        }
        line += QLatin1Char(' ');
        if (CBOptionR->isChecked()) {
            line += optionWord(handover::kRegisteredOutputOption);
        }
        if (CBOptionI->isChecked()) {
            line += optionWord(handover::kInvertedOption);
        }
    }
    // Netlist, schematic and ABEL share one button group, so the registered-output option is added
    // at most once.
    if (abel && CBOptionR->isChecked()) {
        line += optionWord(handover::kRegisteredOutputOption);
    }
    if (line == QStringLiteral(" ")) {
        line.clear();
    }
    line += filePart(TableFile) + QLatin1Char(' ');
    // The checked flipflop's letter follows the table name; FlipD starts checked, and the buttons
    // exclude each other inside Panel6.
    if (FlipD->isChecked()) {
        line += QStringLiteral("D ");
    } else if (FlipT->isChecked()) {
        line += QStringLiteral("T ");
    } else if (FlipJK->isChecked()) {
        line += QStringLiteral("JK ");
    } else if (FlipSR->isChecked()) {
        line += QStringLiteral("SR ");
    }
    EditCmd->setText(line);

    // A table without STATES disables the whole state group; the palette below greys its caption
    // to match.
    GroupBoxState->setEnabled(stateMachine);
    const QColor grey(128, 128, 128);
    QPalette palette = GroupBoxState->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText,
                     stateMachine ? QColor(Qt::black) : grey);
    palette.setColor(QPalette::Inactive, QPalette::WindowText,
                     stateMachine ? QColor(Qt::black) : grey);
    // So that a choice greyed out inside the enabled group looks it.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    GroupBoxState->setPalette(palette);
    // Each output minimised on its own is never tested for a Moore realisation.
    const bool mooreApplies = !CBOptionS->isChecked();
    Label10->setEnabled(mooreApplies);
    Panel7->setEnabled(mooreApplies);
    LabelWD->setText(QStringLiteral("Work Directory: ") + dirPart(TableFile));
    LabelWD->setToolTip(LabelWD->text());
    // The panels keep their room while hidden, so switching formats does not shift the other
    // controls.
    PanelOutputFormat->setVisible(netlist || schematic);
    PanelNoRegisterOutput->setVisible(netlist || schematic || abel);
    PanelNodeExtention->setVisible(netlist);
    Panel6->setVisible(!abel);
    Label9->setText(abel ? QStringLiteral("Flipflop Type:  Device Dependent")
                         : QStringLiteral("Flipflop Type:"));
    // The longer caption takes the room of the hidden buttons instead of widening its column.
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    stateGrid->getItemPosition(stateGrid->indexOf(Label9), &row, &column, &rows, &columns);
    // Label9 spans both columns only for ABEL, where Panel6 is hidden; it is moved only when its
    // span differs from the one needed.
    if (columns != (abel ? 2 : 1)) {
        stateGrid->removeWidget(Label9);
        stateGrid->addWidget(Label9, 0, 0, 1, abel ? 2 : 1);
    }
    setWindowTitle(kCaptionHead + filePart(TableFile));
}

void TFormTavrolo::Button1Click() {
    BuildCommandLine();
}

void TFormTavrolo::CBLibraryChange() {
    BuildCommandLine();
}

void TFormTavrolo::Refresh1Click() {
    BuildCommandLine();
}

void TFormTavrolo::SpeedButton1Click() {
    // An Open that arrives during a run does nothing.
    if (running) {
        return;
    }
    // An existing table is preselected; otherwise the dialog opens in its directory, if any, with
    // unknown.tbl as the name.
    if (fileExists(TableFile)) {
        OpenDialog1->selectFile(TableFile);
    } else {
        const QString dir = dirPart(TableFile);
        if (!dir.isEmpty()) {
            OpenDialog1->setDirectory(dir);
        }
        OpenDialog1->selectFile(dir + QStringLiteral("unknown.tbl"));
    }
    if (execFileDialog(OpenDialog1) == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty()) {
        TableFile = OpenDialog1->selectedFiles().first();
        // The output is cleared only when a new file is accepted. BuildCommandLine below runs
        // after a cancel too, so the table is read again.
        if (FormGo != nullptr) {
            // The output window now stands for the new table, whose run has yet to come.
            FormGo->lines().clear();
            FormGo->setWindowTitle(filePart(TableFile));
        }
    }
    BuildCommandLine();
}

void TFormTavrolo::SaveOutput1Click() {
    if (FormGo == nullptr) {
        return;
    }
    // An empty output writes no file and only explains where the lines come from.
    if (FormGo->lines().count() == 0) {
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             QStringLiteral("The output window is empty, so no file is written. "
                                            "Its lines come from a run: press Minimize (F9), "
                                            "then save the output."));
        return;
    }
    // The last three characters are replaced with "txt": "x.tbl" gives "x.txt". A path shorter
    // than three characters becomes "txt" alone, through the max with 0.
    QString preset =
        TableFile.left(std::max<qsizetype>(0, TableFile.size() - 3)) + QStringLiteral("txt");
    // A table named x.txt would be offered as its own output file.
    if (sameFile(preset, TableFile)) {
        // Example: a table "x.txt" gives the preset "x.txt" itself, so "x.txt.txt" is offered
        // instead.
        preset = TableFile + QStringLiteral(".txt");
    }
    const QString dir = dirPart(preset);
    if (!dir.isEmpty()) {
        SaveDialog1->setDirectory(dir);
    }
    SaveDialog1->selectFile(preset);
    // Repeats until a name other than the table is accepted or the dialog is cancelled. After a
    // write, successful or not, it returns without asking again.
    while (execFileDialog(SaveDialog1) == QDialog::Accepted && !SaveDialog1->selectedFiles().isEmpty()) {
        const QString path = SaveDialog1->selectedFiles().first();
        // sameFile resolves links and differences of case; a new name that does not exist yet is
        // never the table.
        if (!sameFile(path, TableFile)) {
            QString error;
            if (!FormGo->saveLines(path, error)) {
                showFileError(this, QStringLiteral("Cannot write"), path, error);
            }
            return;
        }
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             QStringLiteral("%1 is the table file. The output is not saved "
                                            "under its name, which would replace the table; "
                                            "choose another name.")
                                 .arg(QDir::toNativeSeparators(path)));
        SaveDialog1->selectFile(preset);
    }
}

void TFormTavrolo::Exit1Click() {
    close();
}

void TFormTavrolo::Run2Click() {
    // A Minimize or Open that arrives while a run lets pending messages through must not start
    // a second pipeline on the same temporary files.
    if (running || FormGo == nullptr) {
        return;
    }
    // Only the file name is checked: StartRun enters the directory and the command line holds only
    // filePart.
    if (!runnableTableName(filePart(TableFile))) {
        QMessageBox::warning(
            this, QCoreApplication::applicationName(),
            QStringLiteral("%1 cannot be minimized: its file name holds a blank, ',', ';' or "
                           "'|'. The tools take these characters as the end of a name and "
                           "would read another table or write into another file.\n\n"
                           "Rename the file without them (blanks in its directory do no "
                           "harm) and open it again.")
                .arg(filePart(TableFile)));
        return;
    }
    // Set before BuildCommandLine and StartRun, and cleared only after StartRun returns, so the
    // guard above covers the whole run.
    running = true;
    BuildCommandLine();
    host::DebugLog = DebugEnabled && CBDebug->isChecked();
    // The position, 40 and 80 pixels from this window, is used only when the output window is not
    // visible yet.
    FormGo->StartRun(x() + 40, y() + 80, dirPart(TableFile), EditCmd->text(), filePart(TableFile));
    // For the Table and Logic Equations formats, pending events are handled after the run and the
    // output window is raised and activated again.
    if (CBOptionT->isChecked() || CBOptionE->isChecked()) {
        QCoreApplication::processEvents();
        FormGo->raise();
        FormGo->activateWindow();
    }
    running = false;
}

void TFormTavrolo::Edit1Click() {
    // The table path is resolved to an absolute one, so the same file is tested, created and
    // opened.
    const QString path =
        QFileInfo(QString::fromStdString(host::resolveExisting(TableFile.toStdString())))
            .absoluteFilePath();
    if (!fileExists(path)) {
        // The desktop's opener cannot open a file that is not there, so offer to start one.
        if (QMessageBox::question(this, QCoreApplication::applicationName(),
                                  QStringLiteral("%1 does not exist. Create it?")
                                      .arg(QDir::toNativeSeparators(path))) != QMessageBox::Yes) {
            return;
        }
        QFile file(path);
        // NewOnly makes the open fail if the file has appeared meanwhile. Otherwise an empty file
        // is created and closed when file goes out of scope, before it is opened.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            showFileError(this, QStringLiteral("Cannot create"), path, file.errorString());
            return;
        }
    }
    openOnDesktop(path, this, QStringLiteral("Cannot open %1").arg(QDir::toNativeSeparators(path)));
}

void TFormTavrolo::About1Click() {
    // The About item does nothing while AboutBox is null.
    if (AboutBox != nullptr) {
        AboutBox->exec();
    }
}

} // namespace gui
