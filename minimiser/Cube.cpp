/*
 * Fills one cube with every input set to '-' and no outputs, or turns a cube into text: one
 * character per input, a blank, then one '1' or '0' per output.
 */
#include "minimiser/Cube.h"

namespace minimiser {

void setInputUniversal(const CubeSpace& s, Word* cube) {
    for (int w = 0; w < s.inWords; ++w)
        cube[w] = ~Word{0};
    for (int w = 0; w < s.outWords; ++w)
        cube[s.inWords + w] = 0;
}

std::string cubeText(const CubeSpace& s, const Word* cube) {
    // Indexed by a variable's two bits: 01 gives '0', 10 gives '1', 11 gives '-', and the empty
    // value 00 shows as '?'.
    static constexpr char kInputChars[4] = {'?', '0', '1', '-'};
    std::string text;
    text.reserve(static_cast<std::size_t>(s.inputs + s.outputs + 1));
    for (int v = 0; v < s.inputs; ++v)
        text += kInputChars[getVar(cube, v)];
    text += ' ';
    for (int j = 0; j < s.outputs; ++j)
        text += testOutput(cube + s.inWords, j) ? '1' : '0';
    return text;
}

} // namespace minimiser
