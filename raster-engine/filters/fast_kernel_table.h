#pragma once

// The kernel table: one row per filter id of the catalogue that may have a
// CPU kernel, binding the id to its 8-bit argument reader and, for some, a
// 16-bit one. The filter driver runs a filter on one plane through the
// walkers below; a row without a reader for the asked depth answers "no fast
// kernel for" (or "no 16-bit kernel for") and the quoted id.

#include <span>
#include <string>
#include <vector>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/kernel_handlers.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct FastKernelRow {
  const char* id;
  Handler8 handler8;    // null until the filter's kernel exists
  Handler16 handler16;  // null for 8-bit-only filters
};

// All rows, in the order the walkers compare ids.
std::span<const FastKernelRow> fast_kernel_table();

// Finds the id's row (exact comparison, first match), checks the views and
// the rect, then calls the row's reader.
bool run_fast_kernel(const std::string& id, const View8& source, const View8& destination, const IRect& rect,
                     const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
// The same over whole planes; "empty plane" when either has no data.
bool run_fast_kernel(const std::string& id, const PlaneRef8& source, const PlaneRef8& destination, const IRect& rect,
                     const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
bool run_kernel16(const std::string& id, const View16& source, const View16& destination, const IRect& rect,
                  const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);

// True when the id's row has an 8-bit (a 16-bit) reader.
bool has_8bit_kernel(const std::string& id);
bool has_16bit_kernel(const std::string& id);

// Every row's id in table order.
std::vector<std::string> fast_kernel_ids();

}  // namespace photodoc::fast
