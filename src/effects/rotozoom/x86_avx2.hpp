// What the avx2 set's file (x86_avx2.cpp) lends the avx512 set: the
// compiler's loops as AVX2 code and the gather with BMI1.
#pragma once

#include "effects/rotozoom/fixed_point.hpp"

namespace ringzoom {

void fill_columns_avx2(Columns& columns, double step, int period);
void row_terms_avx2(double column_step, double row_step, int centre, int period, RowTerms& terms);
void near_offsets_avx2(Rotation f, const std::int32_t* x, const std::int32_t* y, int count, std::int32_t* offset);
void gather_row_bmi(const std::uint8_t* src, const std::uint16_t* offset, std::uint8_t* out);

}  // namespace ringzoom
