// The loops the sets share: the compiler's own, as the baseline compiles
// them (baseline.cpp: every set's but avx2's and avx512's), and the
// vector-extension search for near pixels (portable.cpp: the portable and
// sse41 sets').
#pragma once

#include "effects/rotozoom/fixed_point.hpp"

namespace ringzoom {

void fill_columns_baseline(Columns& columns, double step, int period);
void row_terms_baseline(double column_step, double row_step, int centre, int period, RowTerms& terms);
void near_offsets_baseline(Rotation f, const std::int32_t* x, const std::int32_t* y, int count, std::int32_t* offset);
void find_near_baseline(const Columns& cu, const Columns& cv, const RowTerm& ru, const RowTerm& rv, NearPixels& near);

}  // namespace ringzoom
