#pragma once

// Argument readers of the kernel table for Motion Blur, the cell and screen
// filters, Local Contrast, Average, Box Blur, Surface Blur, Emboss, Solarize
// and Glowing Edges. Same shape and contract as kernel_handlers.h.

#include <string>

#include "raster-engine/filters/kernel_handlers.h"

namespace photodoc::fast {

bool motion_blur_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                          const filters::FilterSpec&, std::string*);
bool motion_blur_handler16(const View16&, const View16&, const IRect&, const filters::FilterArgs&,
                           const filters::FilterSpec&, std::string*);
// The channel angle follows the hidden "__plane" argument: "angle_1" ..
// "angle_4" for planes 0..3, then round again.
bool color_halftone_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                             const filters::FilterSpec&, std::string*);
bool crystallize_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                          const filters::FilterSpec&, std::string*);
// The background is the hidden "__background" argument (255 when absent).
bool pointillize_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                          const filters::FilterSpec&, std::string*);
bool hexagonal_pixelate_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                                 const filters::FilterSpec&, std::string*);
bool dot_screen_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                         const filters::FilterSpec&, std::string*);
bool local_contrast_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                             const filters::FilterSpec&, std::string*);
bool average_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                      const filters::FilterSpec&, std::string*);
bool box_blur_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);
bool surface_blur_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                           const filters::FilterSpec&, std::string*);
bool emboss_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                     const filters::FilterSpec&, std::string*);
bool solarize_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                       const filters::FilterSpec&, std::string*);
bool glowing_edges_handler8(const View8&, const View8&, const IRect&, const filters::FilterArgs&,
                            const filters::FilterSpec&, std::string*);

}  // namespace photodoc::fast
