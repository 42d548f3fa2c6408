// The conversion of equations files as the equations converter writes them, byte for byte.
#include "postproc/EquationText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace postproc {

// Google Test looks up PrintTo in the namespace of Layout, so failed EXPECT_EQ checks on a layout
// print its name instead of a number. Any value other than Equations, NoLetterTable or NoEquations
// is printed as CutShort.
void PrintTo(Layout layout, std::ostream* out) {
    *out << (layout == Layout::Equations       ? "Equations"
             : layout == Layout::NoLetterTable ? "NoLetterTable"
             : layout == Layout::NoEquations   ? "NoEquations"
                                               : "CutShort");
}

} // namespace postproc

namespace {

// The header line of the letter table. It must match exactly: the case "header line with a
// trailing blank" appends one space and the file then gives NoLetterTable.
const std::string kHeader = "INPUT SIGNAL  |  OUTPUT SIGNAL  REPRESENTATION";

// Ends every line with CR LF, the last one included. For example {"a", "b"} gives "a\r\nb\r\n",
// and an empty vector gives "".
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

/// An equations file as the converter leaves it: listing, statistics, letter table, equations.
std::string equationsFile(const std::vector<std::string>& rows,
                          const std::vector<std::string>& equations) {
    // The lines before the header are listing and statistics text that the converter has to pass
    // over. A blank line follows the header, and the letter table rows come after it.
    std::vector<std::string> lines = {
        "TAVROLO  LOGIC MINIMIZER           Wednesday, December 16, 2026; 01:33",
        "INPUT FILE:        t.tbl           MULTIPLE OUTPUT SUM OF PRODUCTS MODE",
        "",
        "MINIMIZATION RESULT STATISTICS",
        "==============================",
        "FOUND 7 ESSENTIAL PRODUCT TERMS",
        "",
        kHeader,
        "",
    };
    // The rows go straight after the blank line that follows the header.
    lines.insert(lines.end(), rows.begin(), rows.end());
    // A blank line, the heading, and another blank line separate the rows from the first equation
    // line.
    lines.insert(lines.end(), {"", "MINIMIZED EQUATIONS", ""});
    // The equation lines are inserted as given, continuation lines included, so each case decides
    // exactly where the file stops.
    lines.insert(lines.end(), equations.begin(), equations.end());
    return crlfLines(lines);
}

// Every converted text starts with this preamble. The expected values in both tests are this plus
// the equation lines plus kTail.
const std::string kHead = "This is the list of output equations minimized by tavrolo.exe in PoS "
                          "or SoP format from the output format logic equations:\r\n\r\n";
// Since crlfLines already ends the last equation line, a complete file has three line ends between
// that line and the footer sentence.
const std::string kTail = "\r\n\r\nThis file was created by Paxtrel.exe\r\n";

// The expected converted text for equation lines that each end in CR LF. The last test shows that
// a last line without its line end keeps none.
std::string corrected(const std::vector<std::string>& lines) {
    return kHead + crlfLines(lines) + kTail;
}

// Input letters A to D sit left of the bar and output letters X to Z sit right of it. The mapping
// is A→A, B→NINECHARS, C→TENCHARSXX, D→LONGERNAME12, X→F, Y→OUTPUTTENX and Z→G. The second row's
// right side holds only one output.
const std::vector<std::string> kNamedRows = {
    "A : A         C : TENCHARSXX    |       X : F         Z : G",
    "B : NINECHARS D : LONGERNAME12    |       Y : OUTPUTTENX",
};

// Names of ten characters or more in the first and third column run into the next letter.
const std::vector<std::string> kGluedRows = {
    "A : LONGINPUT10C : C             |       X : LONGOUTPUT1Z : H",
    "B : Bé       D : D             |       Y : G         ",
};

// Seven inputs named after their own letters and two outputs, Y→P and Z→Q. The empty cells on the
// right of the later rows must be accepted.
const std::vector<std::string> kSevenInputRows = {
    "A : A         E : E             |       Y : P         ",
    "B : B         F : F             |       Z : Q         ",
    "C : C         G : G             |                     ",
    "D : D                           |                     ",
};

// In each case letters become signal names and products get a middle dot between literals. For
// example, "X = A'C + AB'" becomes "F= A'·TENCHARSXX + A·NINECHARS'". " = " turns into "= ", so a
// continuation line loses one leading blank: "     + ABCDEFG" (5 blanks) becomes "    +
// A·B·C·D·E·F·G" (4). Constants pass through unchanged.
TEST(EquationText, ConvertsWhatTheConverterWrites) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> equations;
        std::vector<std::string> expected;
    };
    // The off-cover cases keep the prime on the left side, so "X' = …" becomes "F'= …". Sums are
    // written without middle dots.
    const Case cases[] = {
        {"sum of products",
         kNamedRows,
         {"X = A'C + AB'", "Y = AD' + A'B' + AB", "Z = AD' + A'D + A'B'C"},
         {"F= A'·TENCHARSXX + A·NINECHARS'",
          "OUTPUTTENX= A·LONGERNAME12' + A'·NINECHARS' + A·NINECHARS",
          "G= A·LONGERNAME12' + A'·LONGERNAME12 + A'·NINECHARS'·TENCHARSXX"}},
        {"product of sums, off cover",
         kNamedRows,
         {"X' = (A+C').(A'+B)", "Y' = (A'+D).(A+B).(A'+B')", "Z' = (A'+D).(A+D').(A+B+C')"},
         {"F'= (A+TENCHARSXX').(A'+NINECHARS)",
          "OUTPUTTENX'= (A'+LONGERNAME12).(A+NINECHARS).(A'+NINECHARS')",
          "G'= (A'+LONGERNAME12).(A+LONGERNAME12').(A+NINECHARS+TENCHARSXX')"}},
        {"long names and bytes above 127",
         kGluedRows,
         {"X = A'C + AB'", "Y = AB + B'D'", "Z = 0"},
         {"LONGOUTPUT1= LONGINPUT10'·C + LONGINPUT10·Bé'", "G= LONGINPUT10·Bé + Bé'·D'", "H= 0"}},
        {"constants off cover",
         kGluedRows,
         {"X' = 1", "Y' = 0", "Z' = 1"},
         {"LONGOUTPUT1'= 1", "G'= 0", "H'= 1"}},
        {"sum-of-products continuation",
         kSevenInputRows,
         {"Y = A'B'C'D'E'F'G + A'B'C'D'E'FG'", "     + ABCDEFG", "Z = A'B"},
         {"P= A'·B'·C'·D'·E'·F'·G + A'·B'·C'·D'·E'·F·G'", "    + A·B·C·D·E·F·G", "Q= A'·B"}},
        {"product-of-sums continuation",
         kSevenInputRows,
         {"Y = (A+B+C).(A'+G)", "    .(A+B'+C'+D+E+F+G')", "Z = (A)"},
         {"P= (A+B+C).(A'+G)", "   .(A+B'+C'+D+E+F+G')", "Q= (A)"}},
        {"first line holds only the left side",
         kSevenInputRows,
         {"Y = ", "    (A'+B'+C'+D'+E'+F'+G')", "Z' = ", "    (A+B).(C)"},
         {"P= ", "   (A'+B'+C'+D'+E'+F'+G')", "Q'= ", "   (A+B).(C)"}},
        {"row of outputs only",
         {"A : A                           |       Y : P         Z : Q"},
         {"Y = A", "Z = A'"},
         {"P= A", "Q= A'"}},
    };
    // Every case here is a complete file, so the layout must always be Equations.
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case name, because all cases share one test.
        SCOPED_TRACE(c.name);
        // The whole file text goes in at once. The Conversion returned carries a layout, the
        // converted text and the names of outputs that have no equation.
        const postproc::Conversion conversion =
            postproc::convertEquations(equationsFile(c.rows, c.equations));
        EXPECT_EQ(conversion.layout, postproc::Layout::Equations);
        EXPECT_EQ(conversion.text, corrected(c.expected));
    }
}

// What lacks the letter table or the equations behind it is no equations file and gives nothing;
// nor does a file cut before the equations of some of its outputs.
TEST(EquationText, FilesThatEndEarlyOrBreakTheLayout) {
    using postproc::Layout;
    // A complete file with one equation per output. It is used at the end, with its last line end
    // removed.
    const std::string full = equationsFile(kNamedRows, {"X = A", "Y = B", "Z = C"});
    // A header line reached after other listing text, ending in CR LF, with nothing after it yet.
    const std::string tableStart = crlfLines({"listing", kHeader});
    // The lines that end the letter table and lead to the equations.
    const std::string tableEnd = crlfLines({"", "MINIMIZED EQUATIONS", ""});
    struct Case {
        const char* name;
        std::string input;
        Layout layout;
        std::vector<std::string> expected;
        // Names are given as the letter table maps them, for example "G" for the letter Z in
        // kNamedRows.
        std::vector<std::string> missing = {}; ///< outputs without an equation
    };
    // The cases climb through the layouts. No valid header or no table entry gives NoLetterTable.
    // Rows but no non-blank equation line gives NoEquations. Equations for only some outputs give
    // CutShort, naming the outputs left without one. In "cut after the first output" the indented
    // ".(A+D)" still belongs to X, so both Y and Z are missing. An indented "    Z = B" also
    // counts as a continuation, not as Z's equation.
    const Case cases[] = {
        {"empty file", "", Layout::NoLetterTable, {}},
        {"no letter table", crlfLines({"listing", "X = A"}), Layout::NoLetterTable, {}},
        {"minimised table",
         crlfLines({"MINIMIZATION RESULT STATISTICS", "", ".i 2", ".o 1", ".p 1", "11 1", ".e"}),
         Layout::NoLetterTable,
         {}},
        {"ends right after the header line", tableStart, Layout::NoLetterTable, {}},
        {"header line without its line end", "listing\r\n" + kHeader, Layout::NoLetterTable, {}},
        {"header line with a trailing blank",
         crlfLines({kHeader + " ", "", kNamedRows[0], "", "M", "", "X = A"}),
         Layout::NoLetterTable,
         {}},
        {"table without an entry",
         tableStart + crlfLines({""}) + tableEnd + crlfLines({"X = A"}),
         Layout::NoLetterTable,
         {}},
        {"ends inside the rows",
         tableStart + crlfLines({"", kNamedRows[0]}),
         Layout::NoEquations,
         {}},
        {"ends before the equations",
         tableStart + crlfLines({"", kNamedRows[0], "", "MINIMIZED EQUATIONS"}),
         Layout::NoEquations,
         {}},
        {"only empty and blank lines after the table",
         tableStart + crlfLines({"", kNamedRows[0]}) + tableEnd + crlfLines({"", "  "}),
         Layout::NoEquations,
         {}},
        {"lone LF line ends",
         crlfLines({kHeader, "", kNamedRows[0], "", "MINIMIZED EQUATIONS", ""}) +
             "X = AC\nZ = C'\n",
         Layout::Equations,
         {"F= A·TENCHARSXX", "G= TENCHARSXX'"}},
        {"empty equation lines write nothing",
         crlfLines(
             {kHeader, "", kNamedRows[0], "", "MINIMIZED EQUATIONS", "", "", "X = A", "", "Z = 1"}),
         Layout::Equations,
         {"F= A", "G= 1"}},
        {"cut before the last output",
         equationsFile(kNamedRows, {"X = A'C + AB'", "Y = AD'"}),
         Layout::CutShort,
         {},
         {"G"}},
        {"cut after the first output, off cover",
         equationsFile(kNamedRows, {"X' = (A+C').(A'+B)", "    .(A+D)"}),
         Layout::CutShort,
         {},
         {"OUTPUTTENX", "G"}},
        {"cut inside the continuation lines of the first output",
         equationsFile(kSevenInputRows, {"Y = A'B'C'D'E'F'G + A'B'C'D'E'FG'"}),
         Layout::CutShort,
         {},
         {"Q"}},
        {"a continuation line is no equation of its letter",
         equationsFile(kSevenInputRows, {"Y = A", "    Z = B"}),
         Layout::CutShort,
         {},
         {"Q"}},
        {"names that run into the next letter",
         equationsFile(kGluedRows, {"X = A'C + AB'", "Y = AB + B'D'"}),
         Layout::CutShort,
         {},
         {"H"}},
    };
    // Only the Equations layout yields text; every other layout must give an empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const postproc::Conversion conversion = postproc::convertEquations(c.input);
        EXPECT_EQ(conversion.layout, c.layout);
        EXPECT_EQ(conversion.text, c.layout == Layout::Equations ? corrected(c.expected) : "");
        EXPECT_EQ(conversion.missingOutputs, c.missing);
    }
    // The last equation line without its line end stays without one.
    std::string cut = full;
    // Removing two bytes removes exactly that CR LF, since crlfLines ends every line with it.
    cut.resize(cut.size() - 2);
    // The converted last line "G= TENCHARSXX" is followed directly by kTail, with no CR LF of its
    // own.
    EXPECT_EQ(postproc::convertEquations(cut).text,
              kHead + "F= A\r\nOUTPUTTENX= NINECHARS\r\nG= TENCHARSXX" + kTail);
}

} // namespace
