#include "minimiser/Brevoxil.h"

#include "minimiser/PartSets.h"
#include "minimiser/PlaWriter.h"
#include "minimiser/UnateRecursion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <ostream>
#include <sys/stat.h>

namespace minimiser {
namespace {

constexpr const char* kProgram = "brevoxil.exe";
constexpr std::int64_t kDontCareEffort = 5'000'000;
// An off cover needed only to judge the on cover's raises is not worth building beyond this
// many cubes: the rows themselves are then the answer, at once, instead of after seconds and
// gigabytes spent on an off cover that real tables never come near.
constexpr std::int64_t kJudgeOffCubes = 250'000;

/// Splits a cover by outputs: the output bits in `mask` go to `moved`, the rest stay.
void splitOutputs(const CubeSpace& s, const Cover& from, const std::vector<Word>& mask, Cover& stay,
                  Cover& moved) {
    for (int i = 0; i < from.size(); ++i) {
        const Word* c = from[i];
        std::vector<Word> a(c, c + s.words), b(c, c + s.words);
        for (int w = 0; w < s.outWords; ++w) {
            a[s.inWords + w] &= ~mask[w];
            b[s.inWords + w] &= mask[w];
        }
        if (anyBits(a.data() + s.inWords, s.outWords)) {
            stay.add(a.data());
        }
        if (anyBits(b.data() + s.inWords, s.outWords)) {
            moved.add(b.data());
        }
    }
}

/// The first pair of cubes of a and b with a common point, or {-1, -1}. The cubes of b are
/// looked up by their part sets, so a cube of a costs what the cubes of b holding its
/// literals cost, not a pass over all of b.
std::pair<int, int> firstMeeting(const CubeSpace& s, const Cover& a, const Cover& b) {
    if (a.empty() || b.empty()) {
        return {-1, -1};
    }
    PartSets sets(s, b);
    std::vector<Word> all(sets.blocks(), ~Word{0});
    if (b.size() % 64 != 0) {
        all.back() = (Word{1} << (b.size() % 64)) - 1;
    }
    for (int i = 0; i < a.size(); ++i) {
        if (int k = sets.firstMeeting(a[i], all.data()); k >= 0) {
            return {i, k};
        }
    }
    return {-1, -1};
}

int firstCommonOutput(const CubeSpace& s, const Word* a, const Word* b) {
    for (int j = 0; j < s.outputs; ++j) {
        if (testOutput(a + s.inWords, j) && testOutput(b + s.inWords, j)) {
            return j;
        }
    }
    return -1;
}

struct Options {
    std::string out, in;
    bool pos = false;
};

bool parseArgs(const std::vector<std::string>& args, Options& o) {
    bool haveOut = false, haveIn = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o") {
            if (haveOut || i + 1 >= args.size() || args[i + 1].empty()) {
                return false;
            }
            o.out = args[++i];
            haveOut = true;
        } else if (a == "-pos") {
            if (o.pos) {
                return false;
            }
            o.pos = true;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            if (haveIn || a.empty()) {
                return false;
            }
            o.in = a;
            haveIn = true;
        }
    }
    return haveOut && haveIn;
}

void removeFile(const std::string& name) {
    std::remove(name.c_str());
}

/// Writes the cover as a PLA to the named file; false, with the error number of the failure
/// in `error`, when that fails.
bool writeCoverFile(const std::string& name, const CubeSpace& s, const Cover& f, int& error) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (out) {
        writePla(out, s, f);
        out.flush();
    }
    error = errno;
    return static_cast<bool>(out);
}

} // namespace

Problem buildProblem(const PlaFile& file, bool complemented, std::int64_t complementEffort) {
    const CubeSpace& s = file.space;
    Problem p;
    p.space = s;
    Cover on = file.on, dc = file.dc, off(s.words);
    if (file.hasOff) {
        auto [i, k] = firstMeeting(s, file.on, file.off);
        if (i >= 0) {
            int j = firstCommonOutput(s, file.on[i], file.off[k]);
            int a = file.onLine[i], b = file.offLine[k];
            throw PlaFormatError(std::max(a, b), "output " + std::to_string(j + 1) +
                                                     " is on in line " + std::to_string(a) +
                                                     " and off in line " + std::to_string(b) +
                                                     " for the same inputs");
        }
        off = file.off;
    } else {
        // A complement that becomes (part of) the cover to minimise is built whatever its
        // size, within the effort.
        const bool needed = complemented || file.phase.find('0') != std::string::npos;
        try {
            off =
                complementCover(s, on, dc, complementEffort, needed ? INT64_MAX : kJudgeOffCubes);
        } catch (const EffortExceeded&) {
            // Without an off cover the rows themselves are the answer, unless an output
            // asks for the complement.
            if (needed) {
                throw;
            }
            p.offUnknown = true;
        }
    }
    std::vector<Word> swap(s.outWords, 0);
    bool anySwap = false;
    for (int j = 0; j < s.outputs; ++j) {
        bool inverted = !file.phase.empty() && file.phase[j] == '0';
        if (inverted != complemented) {
            setOutput(swap.data(), j);
            anySwap = true;
        }
    }
    if (anySwap) {
        Cover newOn(s.words), newOff(s.words);
        splitOutputs(s, on, swap, newOn, newOff);
        splitOutputs(s, off, swap, newOff, newOn);
        on = std::move(newOn);
        off = std::move(newOff);
    }
    // Points named both on and don't care must be covered, so the don't-care set is then
    // taken as exactly what is neither on nor off. Without an off cover that would be
    // everything: the rows' own don't cares are kept, and the problem says they meet on.
    bool dcMeetsOn = firstMeeting(s, on, dc).first >= 0;
    p.dcMeetsOn = p.offUnknown && dcMeetsOn;
    if (file.hasOff || (dcMeetsOn && !p.offUnknown)) {
        try {
            dc = complementCover(s, on, off, kDontCareEffort);
        } catch (const EffortExceeded&) {
            // The don't-care set only gives freedom; a part of it is just as correct, but the
            // steps that take it for the whole must know.
            if (dcMeetsOn) {
                dc = Cover(s.words);
            }
            p.dcPartial = true;
        }
    }
    p.on = std::move(on);
    p.dc = std::move(dc);
    p.off = std::move(off);
    return p;
}

int runBrevoxil(const std::vector<std::string>& args, std::ostream& err, MinimiserStats* stats) {
    Options o;
    if (!parseArgs(args, o)) {
        err << "usage: " << kProgram << " -o OUT [-pos] IN\n";
        return 2;
    }
    // The output is either complete or absent, never an old or partial one. That holds for a
    // file; anything else (a device such as /dev/null, a pipe) is written in place, since
    // removing or replacing it would destroy it for every other program.
    struct stat target {};
    const bool inPlace = ::stat(o.out.c_str(), &target) == 0 && !S_ISREG(target.st_mode);
    if (!inPlace && std::remove(o.out.c_str()) != 0 && errno != ENOENT) {
        err << kProgram << ": " << o.out << ": cannot remove the old file (" << std::strerror(errno)
            << ")\n";
        return 1;
    }
    std::ifstream in(o.in, std::ios::binary);
    if (!in) {
        err << kProgram << ": " << o.in << ": cannot be read (" << std::strerror(errno) << ")\n";
        return 1;
    }
    Problem problem;
    Cover result;
    MinimiserStats local;
    MinimiserStats& runStats = stats ? *stats : local;
    try {
        PlaFile file = readPla(in);
        if (in.bad()) {
            err << kProgram << ": " << o.in << ": read error\n";
            return 1;
        }
        problem = buildProblem(file, o.pos);
        result = minimise(problem, {}, &runStats);
    } catch (const PlaFormatError& e) {
        err << kProgram << ": " << o.in << ":" << e.line << ": " << e.what() << "\n";
        return 1;
    } catch (const EffortExceeded&) {
        err << kProgram << ": " << o.in << ": the complement of this function is too large\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": " << o.in << ": out of memory\n";
        return 1;
    }
    // The result is correct but not as small as the minimiser makes it with effort to spare:
    // whoever reads it should know.
    if (runStats.stoppedShort.happened()) {
        err << kProgram << ": " << o.in << ": not fully minimised: "
            << runStats.stoppedShort.text() << "\n";
    }
    auto cannotWrite = [&](int error) {
        err << kProgram << ": " << o.out << ": cannot be written (" << std::strerror(error)
            << ")\n";
        return 1;
    };
    int error = 0;
    if (inPlace) {
        return writeCoverFile(o.out, problem.space, result, error) ? 0 : cannotWrite(error);
    }
    // Twin of handover::kMinimizerWorkSuffix: the driver erases this file when a run stops.
    std::string temp = o.out + ".part";
    if (!writeCoverFile(temp, problem.space, result, error)) {
        removeFile(temp);
        return cannotWrite(error);
    }
    if (std::rename(temp.c_str(), o.out.c_str()) != 0) {
        error = errno;
        removeFile(temp);
        return cannotWrite(error);
    }
    return 0;
}

} // namespace minimiser
