// The cosine of angles from 0 to π, from a table made once instead of a library call per sample.
#include "HalfTurnCosine.h"

namespace HalfTurnCosine {

Table::Table() {
    for (int k = 0; k <= kSteps; ++k) {
        cosine[k] = std::cos(k * kStep);
        sine[k] = std::sin(k * kStep);
    }
}

const Table kTable;

}  // namespace HalfTurnCosine
