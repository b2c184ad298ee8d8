// Shared pieces of the fuzz targets: a scratch directory and a quiet context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/context.h"

namespace mibo::fuzz {

// A per-process scratch directory, created once.
const std::string& scratchDir();
// Writes bytes to a file in the scratch directory; returns its path.
std::string writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size);
// A context whose console writes nowhere.
std::unique_ptr<Context> quietContext();

}  // namespace mibo::fuzz
