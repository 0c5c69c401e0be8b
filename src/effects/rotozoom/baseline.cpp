// The rotozoomer's compiler-vectorised loops (terms.hpp) as the baseline
// compiles them: every set's but avx2's and avx512's.
#include "effects/rotozoom/baseline.hpp"
#include "effects/rotozoom/terms.hpp"

namespace ringzoom {

void fill_columns_baseline(Columns& columns, double step, int period) { fill_columns_body(columns, step, period); }
void row_terms_baseline(double column_step, double row_step, int centre, int period, RowTerms& terms) {
    row_terms_body(column_step, row_step, centre, period, terms);
}
void near_offsets_baseline(Rotation f, const std::int32_t* x, const std::int32_t* y, int count,
                           std::int32_t* offset) {
    near_offsets_body(f, x, y, count, offset);
}

}  // namespace ringzoom
