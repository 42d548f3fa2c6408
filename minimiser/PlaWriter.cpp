/*
 * Writes cover f as PLA text: the counts, type f, the term count, one cubeText line per cube, then
 * .e, with CR LF line ends.
 */
#include "minimiser/PlaWriter.h"

#include <ostream>

namespace minimiser {

void writePla(std::ostream& out, const CubeSpace& s, const Cover& f) {
    out << ".i " << s.inputs << "\r\n";
    out << ".o " << s.outputs << "\r\n";
    out << ".type f\r\n";
    out << ".p " << f.size() << "\r\n";
    for (int i = 0; i < f.size(); ++i)
        out << cubeText(s, f[i]) << "\r\n";
    out << ".e\r\n";
}

} // namespace minimiser
