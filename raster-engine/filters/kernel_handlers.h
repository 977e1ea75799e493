#pragma once

// The argument readers of the kernel table: each reads its filter's
// arguments by catalogue key (declared ones clamped, absent or non-finite
// ones replaced by defaults), converts them to the kernel's types and calls
// the kernel. They are reached only through the table walkers, after the
// views and the rect have been checked, and never fail on arguments.

#include <string>

#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/kernels/conv3x3.h"
#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

using Handler8 = bool (*)(const View8& source, const View8& destination, const IRect& rect,
                          const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
using Handler16 = bool (*)(const View16& source, const View16& destination, const IRect& rect,
                           const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);

// The "seed" argument truncated toward zero when it lies in 1..4294967295,
// else 1.
std::uint32_t seed_arg(const filters::FilterSpec& spec, const filters::FilterArgs& args);
// A choice or switch argument read as on: its value is at least 0.5.
bool flag_arg(const filters::FilterSpec& spec, const filters::FilterArgs& args, const char* key);

bool facet_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                    std::string*);
bool facet_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                     const filters::FilterSpec&, std::string*);
bool diffuse_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);
bool diffuse_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);
bool add_noise_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                        const filters::FilterSpec&, std::string*);
bool add_noise_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                         const filters::FilterSpec&, std::string*);
bool dither_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                     std::string*);
bool dither_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);
// The eight 3 x 3 filters, one instantiation per kind.
template <Conv3x3 kind>
bool conv3x3_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                      std::string*);
template <Conv3x3 kind>
bool conv3x3_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);
bool custom_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&, const filters::FilterSpec&,
                     std::string*);
bool custom_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);
bool gaussian_blur_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                            const filters::FilterSpec&, std::string*);
bool gaussian_blur_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                             const filters::FilterSpec&, std::string*);
bool unsharp_mask_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                           const filters::FilterSpec&, std::string*);
bool unsharp_mask_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                            const filters::FilterSpec&, std::string*);
bool high_pass_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                        const filters::FilterSpec&, std::string*);
bool high_pass_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                         const filters::FilterSpec&, std::string*);
bool palettize_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                        const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
