/*
 * Fills the S and R columns of one missing term of an SR machine for the chosen cover. `meets` and
 * `contains` compare cubes, treating '-' as either value. `PairPieces` turns one state variable's
 * cube into pieces, each with its S R value, and splits the cube where that value changes.
 * `supplementSrTerm` runs this for each pair that still holds '?'. It writes a pair with a single
 * piece into the main term and gives each pair with several pieces terms of its own, then checks
 * the total against the room.
 */
#include "pipeline/SrSupplement.h"

#include <algorithm>
#include <cstddef>

namespace pipeline {
namespace {

constexpr char kMissingMark = '?';
constexpr char kNoStatementMark = '.';

// Two cubes intersect unless some column is fixed in both and differs: "0-1" meets "-01", but
// "0--" does not meet "1--".
bool meets(const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != '-' && b[i] != '-' && a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// The outer cube holds the inner one when each fixed column of outer has the same value in inner;
// "0-" holds "01" but not "-1", since a '-' under a fixed column fails.
bool contains(const std::string& outer, const std::string& inner) {
    for (std::size_t i = 0; i < outer.size() && i < inner.size(); ++i) {
        if (outer[i] != '-' && outer[i] != inner[i]) {
            return false;
        }
    }
    return true;
}

struct Piece {
    std::string cube;
    const char* pair;
};

/// The pieces of one pair's cube, each with the pair's value there.
class PairPieces {
public:
    // `column` is the state variable's input column, `cover` the user's answer, and `room` the
    // most pieces this pair may produce.
    PairPieces(std::size_t column, char cover, int room)
        : column_(column), cover_(cover), room_(room) {}

    /// False when the pieces pass the room.
    bool add(const std::string& cube, const std::vector<const std::string*>& rows) {
        switch (cover_) {
        case '0':
            return put(cube, "00");
        case '1':
            return byPresentValue(cube, "10", "-0");
        default:
            return free(cube, rows);
        }
    }

    const std::vector<Piece>& pieces() const { return pieces_; }

private:
    bool put(const std::string& cube, const char* pair) {
        // Refuses the piece once `room` pieces exist, which stops the splitting as soon as it
        // exceeds the limit.
        if (static_cast<int>(pieces_.size()) >= room_) {
            return false;
        }
        pieces_.push_back({cube, pair});
        return true;
    }

    bool byPresentValue(const std::string& cube, const char* fromZero, const char* fromOne) {
        // A fixed present value gives one piece. A free one splits the cube, so "-1" on column 0
        // becomes "01" with `fromZero` and "11" with `fromOne`.
        if (cube[column_] != '-') {
            return put(cube, cube[column_] == '0' ? fromZero : fromOne);
        }
        std::string low = cube;
        std::string high = cube;
        low[column_] = '0';
        high[column_] = '1';
        return put(low, fromZero) && put(high, fromOne);
    }

    /// Held where a row covers the combination, free elsewhere: the cube is split on a column
    /// that a meeting row fixes until each part lies within a row or meets none.
    bool free(const std::string& cube, const std::vector<const std::string*>& rows) {
        std::vector<const std::string*> meeting;
        for (const std::string* row : rows) {
            if (meets(*row, cube)) {
                if (contains(*row, cube)) {
                    // The whole cube lies inside one row, so the present value must be held over
                    // all of it.
                    return byPresentValue(cube, "0-", "-0");
                }
                meeting.push_back(row);
            }
        }
        if (meeting.empty()) {
            return put(cube, "--");
        }
        const std::string& row = *meeting.front();
        std::size_t split = 0;
        // This loop always ends. A row that meets the cube but does not hold it differs at a
        // column it fixes, and meeting rules out a fixed cube value there, so the cube is '-' at
        // that column. For example, cube "--" and row "1-" split on column 0: "0-" meets no row
        // and gets "--", while "1-" lies inside the row.
        while (cube[split] != '-' || row[split] == '-') {
            ++split; // a row that meets the cube without holding it fixes one of its free columns
        }
        std::string low = cube;
        std::string high = cube;
        low[split] = '0';
        high[split] = '1';
        // Only the rows that met the whole cube can meet its halves. `&&` stops at the first half
        // that runs out of room.
        return free(low, meeting) && free(high, meeting);
    }

    std::size_t column_;
    char cover_;
    int room_;
    std::vector<Piece> pieces_;
};

} // namespace

bool supplementSrTerm(const handover::Term& missing, char cover, int stateVars,
                      const std::vector<std::string>& rowInputs, int room,
                      std::vector<handover::Term>& out) {
    handover::Term main = missing;
    // The '?' marks in S and R columns also become `cover` here, but the loop below overwrites
    // every pair it handles.
    std::replace(main.output.begin(), main.output.end(), kMissingMark, cover);
    std::vector<const std::string*> rows;
    for (const std::string& row : rowInputs) {
        // Rows of another input width are left out, so `meets` and `contains` compare the same
        // columns.
        if (row.size() == missing.input.size()) {
            rows.push_back(&row);
        }
    }
    std::vector<handover::Term> own;
    for (std::size_t p = 0; p < static_cast<std::size_t>(stateVars); ++p) {
        const std::size_t s = 2 * p;
        // Skips pairs beyond the term's columns and pairs with no '?' in either column.
        if (s + 1 >= missing.output.size() || p >= missing.input.size() ||
            (missing.output[s] != kMissingMark && missing.output[s + 1] != kMissingMark)) {
            continue;
        }
        PairPieces pieces(p, cover, room);
        if (!pieces.add(missing.input, rows)) {
            return false;
        }
        const std::vector<Piece>& found = pieces.pieces();
        // Cover '0' always lands here, and cover '1' does when the state column is fixed in the
        // cube.
        if (found.size() == 1 && found.front().cube == missing.input) {
            main.output.replace(s, 2, found.front().pair);
            continue;
        }
        // The main term now says nothing about this pair; each piece carries the pair alone, with
        // '.' in every other output.
        main.output.replace(s, 2, 2, kNoStatementMark);
        for (const Piece& piece : found) {
            handover::Term term{piece.cube, std::string(missing.output.size(), kNoStatementMark)};
            term.output.replace(s, 2, piece.pair);
            own.push_back(std::move(term));
        }
    }
    const bool saysSomething = main.output.find_first_not_of(kNoStatementMark) != std::string::npos;
    const int needed = static_cast<int>(own.size()) + (saysSomething ? 1 : 0);
    // Each pair was capped against `room` alone, so the total is checked here, and nothing reaches
    // `out` before it passes.
    if (needed > room) {
        return false;
    }
    if (saysSomething) {
        out.push_back(std::move(main));
    }
    for (handover::Term& term : own) {
        out.push_back(std::move(term));
    }
    return true;
}

} // namespace pipeline
