// placheck: independent check of a minimised cover against the PLA it was made from.
//
//   placheck [-pos] ORIGINAL RESULT
//
// Prints "OK <terms> <literals>" and exits 0 when, for every output, the result covers the
// on set and stays inside on + don't care (with -pos: the same for the complement), and its
// layout is the one the pipeline reads by line position. Otherwise prints "FAIL <reason>"
// and exits 1. Shares no code with the minimiser on purpose: cubes here are care/value bit
// masks, and tautology is a plain Shannon recursion with unate reduction.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// makeTerm, restrictTo and the Shannon split all keep value bits only where care bits are set.
struct Term {
    std::vector<std::uint64_t> care, value; // bit v of care: input v has a literal
};

struct Pla {
    // ni and no stay -1 until the .i and .o lines are read, and no row is taken before both are
    // known; type stays fd without a .type line, and phase stays empty without a .phase line.
    int ni = -1, no = -1;
    std::string type = "fd";
    std::string phase;
    std::vector<Term> terms;
    // Parallel to terms, each entry holding exactly no characters.
    std::vector<std::string> outs; // output characters per term
};

// Every failed check ends here: the reason goes to standard output and the process exits with
// status 1 at once.
[[noreturn]] void fail(const std::string& why) {
    std::cout << "FAIL " << why << "\n";
    std::exit(1);
}

// ceil(n / 64) plus one: n = 64 gives 2 words and n = 0 gives 1, so no term's vectors are ever
// empty.
int words(int n) {
    return (n + 63) / 64 + 1;
}

// Reads the first n characters of in, which must hold at least n. '-' and '2' leave a variable
// free, '1' sets care and value, and any other character sets care with value 0. For "1-0", care
// is 101 and value 001 in bits 2..0.
Term makeTerm(const std::string& in, int n) {
    Term t;
    t.care.assign(words(n), 0);
    t.value.assign(words(n), 0);
    for (int v = 0; v < n; ++v) {
        if (in[v] == '-' || in[v] == '2')
            continue;
        t.care[v / 64] |= std::uint64_t{1} << (v % 64);
        if (in[v] == '1')
            t.value[v / 64] |= std::uint64_t{1} << (v % 64);
    }
    return t;
}

Pla readOriginal(const std::string& name) {
    std::ifstream f(name);
    if (!f)
        fail("cannot open " + name);
    Pla p;
    std::string line, pending;
    while (std::getline(f, line)) {
        // Everything after '#' is dropped, and so is a line that is then blank; directives other
        // than the five read here are ignored.
        auto hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream ls(line);
        std::string first;
        if (!(ls >> first))
            continue;
        if (first[0] == '.') {
            if (first == ".i")
                ls >> p.ni;
            else if (first == ".o")
                ls >> p.no;
            else if (first == ".type")
                ls >> p.type;
            else if (first == ".phase")
                ls >> p.phase;
            else if (first == ".e" || first == ".end")
                break;
            continue;
        }
        if (p.ni < 0 || p.no < 0)
            continue; // a title line before the header
        // Term characters gather across lines without blanks, tabs, '|' or CR. With .i 3 .o 2,
        // "01-" followed by "1 0" gives one term with outputs "10".
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '|' && c != '\r')
                pending += c;
        // Characters beyond ni + no on the line that completes a term are dropped.
        if (static_cast<int>(pending.size()) >= p.ni + p.no) {
            p.terms.push_back(makeTerm(pending.substr(0, p.ni), p.ni));
            p.outs.push_back(pending.substr(p.ni, p.no));
            pending.clear();
        }
    }
    return p;
}

// ---- tautology ----

bool isTautology(std::vector<Term> f, int n) {
    // Whether the terms cover every point of the n variables. f is taken by value and reworked in
    // place: the unate reduction and the one-cofactor loop here, and only the zero-cofactor
    // recurses.
    for (;;) {
        if (f.empty())
            return false;
        int nw = words(n);
        std::vector<int> pos(n, 0), neg(n, 0);
        for (const Term& t : f) {
            bool allFree = true;
            for (int w = 0; w < nw; ++w) {
                if (t.care[w])
                    allFree = false;
                // Counts, for each variable, its positive and its negative literals, walking the
                // set care bits from the lowest.
                for (std::uint64_t m = t.care[w]; m; m &= m - 1) {
                    int v = w * 64 + __builtin_ctzll(m);
                    if ((t.value[w] >> (v % 64)) & 1)
                        ++pos[v];
                    else
                        ++neg[v];
                }
            }
            if (allFree)
                return true;
        }
        // Unate variables: only terms free in them can matter.
        std::vector<std::uint64_t> unate(nw, 0);
        bool anyUnate = false;
        int split = -1, splitScore = -1;
        // A variable seen in one polarity only is unate; otherwise the variable seen in both with
        // the most literals becomes the split. With no unate variable and no all-free term, some
        // variable has literals of both polarities, so split is set whenever it is used.
        for (int v = 0; v < n; ++v) {
            if ((pos[v] == 0) != (neg[v] == 0)) {
                unate[v / 64] |= std::uint64_t{1} << (v % 64);
                anyUnate = true;
            } else if (pos[v] > 0 && pos[v] + neg[v] > splitScore) {
                split = v, splitScore = pos[v] + neg[v];
            }
        }
        // A term with a literal on a unate variable is false once that variable is set against its
        // literals, so the remaining terms must cover on their own; their counts are then redone.
        if (anyUnate) {
            std::vector<Term> g;
            for (const Term& t : f) {
                bool free = true;
                for (int w = 0; w < nw && free; ++w)
                    free = (t.care[w] & unate[w]) == 0;
                if (free)
                    g.push_back(t);
            }
            f.swap(g);
            continue;
        }
        // A term free in the split variable goes to both cofactors; a term with the literal loses
        // it and goes only to the cofactor of its value.
        std::uint64_t bit = std::uint64_t{1} << (split % 64);
        int w = split / 64;
        std::vector<Term> f0, f1;
        for (const Term& t : f) {
            if (!(t.care[w] & bit)) {
                f0.push_back(t);
                f1.push_back(t);
                continue;
            }
            Term u = t;
            u.care[w] &= ~bit;
            u.value[w] &= ~bit;
            ((t.value[w] & bit) ? f1 : f0).push_back(u);
        }
        // Both cofactors must be tautologies, so a false zero-cofactor ends the search at once.
        if (!isTautology(std::move(f0), n))
            return false;
        f.swap(f1);
    }
}

// Two terms share a point unless some variable has literals of opposite values in both; both need
// the same number of words.
bool meet(const Term& a, const Term& b) {
    for (std::size_t w = 0; w < a.care.size(); ++w)
        if ((a.care[w] & b.care[w]) & (a.value[w] ^ b.value[w]))
            return false;
    return true;
}

/// f restricted to the term c, as a function of the variables c leaves free.
std::vector<Term> restrictTo(const std::vector<Term>& f, const Term& c) {
    // With c = x1 and f = {x1 x2, ~x1, ~x2}, ~x1 drops out and the rest lose x1, giving {x2, ~x2},
    // a tautology, so x1 lies inside f.
    std::vector<Term> g;
    for (const Term& t : f) {
        if (!meet(t, c))
            continue;
        Term u = t;
        for (std::size_t w = 0; w < u.care.size(); ++w) {
            u.care[w] &= ~c.care[w];
            u.value[w] &= u.care[w];
        }
        g.push_back(u);
    }
    return g;
}

// c lies inside the union of f exactly when f restricted to c is a tautology, which needs no
// term-by-term subset test.
bool coverContains(const std::vector<Term>& f, const Term& c, int n) {
    return isTautology(restrictTo(f, c), n);
}

} // namespace

int main(int argc, char** argv) {
    bool pos = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-pos")
            pos = true;
        else
            names.push_back(a);
    }
    if (names.size() != 2) {
        std::cerr << "usage: placheck [-pos] ORIGINAL RESULT\n";
        return 2;
    }
    Pla orig = readOriginal(names[0]);
    int n = orig.ni, m = orig.no;

    // The result, read by line position as the pipeline's converters do.
    std::ifstream rf(names[1], std::ios::binary);
    if (!rf)
        fail("no result file");
    std::vector<std::string> lines;
    std::string line;
    // Every line, the last included, must end with CR LF; an empty line fails because it holds not
    // even the CR.
    while (std::getline(rf, line)) {
        if (line.empty() || line.back() != '\r')
            fail("line " + std::to_string(lines.size() + 1) + " does not end with CR LF");
        line.pop_back();
        lines.push_back(line);
    }
    if (lines.size() < 5)
        fail("result too short");
    if (lines[0] != ".i " + std::to_string(n) || lines[1] != ".o " + std::to_string(m))
        fail("bad .i/.o lines");
    if (lines[3].rfind(".p ", 0) != 0)
        fail(".p is not on line 4");
    int count = std::stoi(lines[3].substr(3));
    if (static_cast<int>(lines.size()) != count + 5 || lines[count + 4] != ".e")
        fail("row count or end line wrong");
    std::vector<std::vector<Term>> result(m);
    long literals = 0;
    for (int k = 0; k < count; ++k) {
        const std::string& row = lines[4 + k];
        if (static_cast<int>(row.size()) != n + 1 + m || row[n] != ' ')
            fail("row " + std::to_string(k + 1) + " has a bad layout");
        bool anyOutput = false;
        for (int v = 0; v < n; ++v) {
            if (row[v] != '0' && row[v] != '1' && row[v] != '-')
                fail("bad input character");
            // Literals are counted once per row, however many outputs the row drives.
            literals += row[v] != '-';
        }
        Term t = makeTerm(row.substr(0, n), n);
        for (int j = 0; j < m; ++j) {
            char c = row[n + 1 + j];
            if (c != '0' && c != '1')
                fail("bad output character");
            if (c == '1') {
                result[j].push_back(t);
                anyOutput = true;
            }
        }
        if (!anyOutput)
            fail("row " + std::to_string(k + 1) + " drives no output");
    }

    bool hasD = orig.type.find('d') != std::string::npos;
    bool hasR = orig.type.find('r') != std::string::npos;
    for (int j = 0; j < m; ++j) {
        std::vector<Term> on, dc, off;
        // '1' and '4' make on terms; '-' and '2' are don't cares only when the type has d, and '0'
        // makes an off term only when it has r; any other character adds the term to no set.
        for (std::size_t k = 0; k < orig.terms.size(); ++k) {
            char c = orig.outs[k][j];
            if (c == '1' || c == '4')
                on.push_back(orig.terms[k]);
            else if ((c == '-' || c == '2') && hasD)
                dc.push_back(orig.terms[k]);
            else if (c == '0' && hasR)
                off.push_back(orig.terms[k]);
        }
        // -pos means the result covers the complement; a phase character of 0 turns that round
        // again, so -pos with phase 0 checks against the on set.
        bool flip = pos != (!orig.phase.empty() && orig.phase[j] == '0');
        const std::vector<Term>& f = result[j];
        std::string where = "output " + std::to_string(j + 1) + ": ";
        if (!flip) {
            for (const Term& t : on)
                if (!coverContains(f, t, n))
                    fail(where + "an on-set term is not covered");
            // With r the off set is listed, so staying off it suffices; without r each cover term
            // must lie inside on plus don't care.
            if (hasR) {
                for (const Term& a : f)
                    for (const Term& b : off)
                        if (meet(a, b))
                            fail(where + "the cover meets the off set");
            } else {
                std::vector<Term> allowed = on;
                allowed.insert(allowed.end(), dc.begin(), dc.end());
                for (const Term& t : f)
                    if (!coverContains(allowed, t, n))
                        fail(where + "the cover leaves on + don't care");
            }
        } else {
            for (const Term& a : f)
                for (const Term& b : on)
                    if (meet(a, b))
                        fail(where + "the complement cover meets the on set");
            // Without r the off set is what on and don't care leave, so the cover reaches all of
            // it exactly when cover, on and don't care together are a tautology.
            if (hasR) {
                for (const Term& t : off)
                    if (!coverContains(f, t, n))
                        fail(where + "an off-set term is not covered");
            } else {
                std::vector<Term> all = f;
                all.insert(all.end(), on.begin(), on.end());
                all.insert(all.end(), dc.begin(), dc.end());
                if (!isTautology(all, n))
                    fail(where + "the complement cover misses off-set points");
            }
        }
    }
    std::cout << "OK " << count << " " << literals << "\n";
    return 0;
}
