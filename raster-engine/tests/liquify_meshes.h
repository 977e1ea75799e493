#pragma once

// Identity meshes for the Liquify tests.

#include <gtest/gtest.h>

#include <string>

#include "raster-engine/kernels/liquify_mesh.h"

namespace photodoc::testing {

inline liquify::Mesh identity_mesh(int cols, int rows) {
  liquify::Mesh m;
  std::string error;
  EXPECT_TRUE(liquify::mesh_alloc(cols, rows, &m, &error)) << error;
  return m;
}

}  // namespace photodoc::testing
