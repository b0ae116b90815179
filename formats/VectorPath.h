#pragma once

// Which vector instructions the byte scans use. SSE2 is part of every x86-64
// processor; AVX2 is used where the processor has it. BESTITEM_SIMD=scalar|sse2|avx2
// in the environment forces a path; a forced path the processor lacks falls back
// to the widest it has, which only requestedVectorPath() tells.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace bestitem {

enum class VectorPath : std::uint8_t { Scalar, Sse2, Avx2 };

// The path in use, chosen once per process.
VectorPath activeVectorPath();
// The path BESTITEM_SIMD named, when it named one.
std::optional<VectorPath> requestedVectorPath();

std::string_view vectorPathName(VectorPath path);
bool processorHas(VectorPath path);
// `path` when the processor has it, else the widest path it has.
VectorPath usableVectorPath(VectorPath path);
// Every path this processor runs, scalar first.
std::span<const VectorPath> availableVectorPaths();

// The choice activeVectorPath() makes, for a request (empty: none) and a
// processor that has AVX2 or not.
VectorPath chooseVectorPath(std::string_view request, bool hasAvx2);

}  // namespace bestitem
