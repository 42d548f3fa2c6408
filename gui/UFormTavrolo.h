// The main window: the table file, the options that become the tool command line, and the
// commands to run, save, edit and get help.
#pragma once

#include <QMainWindow>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QWidget;

namespace gui {

class TConfig;

class TFormTavrolo : public QMainWindow {
    Q_OBJECT
public:
    /// `parameters` are the program's own (without the program name): an optional table path.
    explicit TFormTavrolo(QStringList parameters = {}, QWidget* parent = nullptr);
    ~TFormTavrolo() override;

    /// Writes the command line into EditCmd and sets the window state that follows from it.
    void BuildCommandLine();
    /// Whether the table file describes a state machine (a STATES section before any row).
    static bool IsStateMachineTable(const QString& path);
    static QString FirstWordOf(const QString& line);

    const QString& tableFile() const { return TableFile; }
    /// The commands whose short cuts work from the output window as well.
    const QList<QAction*>& outputWindowCommands() const { return sharedCommands; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void Button1Click();
    void CBLibraryChange();
    void Refresh1Click();
    void SpeedButton1Click();
    void SaveOutput1Click();
    void Exit1Click();
    void Run2Click();
    void Edit1Click();
    void About1Click();

private:
    void FormShow();
    void FormActivate();
    QSize designSize() const;
    void LoadSettings();
    void FillLibraryList(const QString& defaultName);
    void createMenus();
    void createControls();
    QRadioButton* addRadio(QWidget* parent, const char* name, const QString& caption, bool checked);

    QStringList parameters;
    QList<QAction*> sharedCommands;
    TConfig* Config = nullptr;
    QString LibraryDir;
    QString TableFile;
    bool DebugEnabled = false;
    bool shown = false;
    bool running = false;

    QLabel* LabelWD;
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton21;
    QRadioButton* CBOptionS;
    QRadioButton* RadioButton4;
    QRadioButton* CBOptionP;
    QRadioButton* RadioButton6;
    QRadioButton* CBOptionO;
    QGroupBox* GroupBox2;
    QRadioButton* CBOptionT;
    QRadioButton* CBOptionF;
    QRadioButton* CBOptionD;
    QRadioButton* CBOptionE;
    QRadioButton* CBOptionA;
    QWidget* PanelOutputFormat;
    QComboBox* CBLibrary;
    QRadioButton* CBOptionsI;
    QRadioButton* CBOptionI;
    QWidget* PanelNodeExtention;
    QLineEdit* EditNNE;
    QGroupBox* GroupBoxState;
    QGridLayout* stateGrid;
    QLabel* Label9;
    QWidget* Panel6;
    QRadioButton* FlipD;
    QRadioButton* FlipT;
    QRadioButton* FlipJK;
    QRadioButton* FlipSR;
    QLabel* Label10;
    QWidget* Panel7;
    QRadioButton* RadioButton18;
    QRadioButton* CBoptionM;
    QWidget* PanelNoRegisterOutput;
    QRadioButton* RadioButton20;
    QRadioButton* CBOptionR;
    QLineEdit* EditCmd;
    QCheckBox* CBDebug;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
};

extern TFormTavrolo* FormTavrolo;

} // namespace gui
