#include "editor.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Editor, Placeholder) { EXPECT_EQ(editor::DescriptionEditor::start().substr(0, 22), "  enter a description:"); }

}  // namespace
