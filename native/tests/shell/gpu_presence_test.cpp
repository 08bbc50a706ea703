// Whether the page's layers are composited on a GPU or drawn without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/gtk/gpu_presence.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using shell::gtk::gpu_rendering_available;

// GoogleTest builds a new fixture for each test, so the nodes one test adds are gone from the
// directory the next one looks at.
class GpuPresence : public ::testing::Test {
 protected:
  // Makes an ordinary one-byte file, not a device; the temporary stream closes at the end of the
  // statement, so the file is on disk on return.
  void add_node(const char* name) { std::ofstream(dri_ / name).put('\0'); }

  test::TempDir temp_;
  // Refers into temp_, so temp_ must stay declared above it: members are initialised in
  // declaration order.
  const fs::path& dri_ = temp_.path();
};

TEST_F(GpuPresence, NeedsARenderNode) {
  EXPECT_FALSE(gpu_rendering_available(dri_ / "missing", nullptr));
  EXPECT_FALSE(gpu_rendering_available(dri_, nullptr));
  // A display controller alone (a virtual machine's card0) renders nothing.
  add_node("card0");
  EXPECT_FALSE(gpu_rendering_available(dri_, nullptr));
  add_node("renderD128");
  EXPECT_TRUE(gpu_rendering_available(dri_, nullptr));
}

TEST_F(GpuPresence, SoftwareGlForcedByTheEnvironmentWins) {
  add_node("renderD128");
  struct Row {
    const char* value;
    bool gpu;
  };
  // The node is present for every row, so the value alone decides; an empty or unknown word leaves
  // the GPU in use.
  const Row rows[] = {{"1", false}, {"true", false}, {"YES", false}, {"t", false},
                      {"0", true},  {"false", true}, {"", true},     {"maybe", true}};
  for (const Row& row : rows) EXPECT_EQ(gpu_rendering_available(dri_, row.value), row.gpu) << row.value;
}

TEST_F(GpuPresence, ARenderNodeThisUserCannotOpenDoesNotCount) {
  // Permission bits do not stop root, so the refusal could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may open any node";
  add_node("renderD128");
  fs::permissions(dri_ / "renderD128", fs::perms::none);
  EXPECT_FALSE(gpu_rendering_available(dri_, nullptr));
}

}  // namespace
}  // namespace veltrano
