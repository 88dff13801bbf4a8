// Object::visit: the one walk over an object tree that the console, the autopilot player and
// the tools use. Depends on engine/core/object.h only.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"

namespace br {
namespace {

// A with children B (with child C) and D.
std::unique_ptr<Object> tree() {
  auto a = std::make_unique<Object>("A");
  Object& b = a->add_child(std::make_unique<Object>("B"));
  b.add_child(std::make_unique<Object>("C"));
  a->add_child(std::make_unique<Object>("D"));
  return a;
}

TEST(ObjectVisit, ParentsComeBeforeChildrenInChildOrder) {
  auto a = tree();
  std::string seen;
  EXPECT_TRUE(a->visit([&](Object& o) { seen += o.name(); }));
  EXPECT_EQ(seen, "ABCD");
}

TEST(ObjectVisit, SkippingAndStoppingCutTheWalkWhereAsked) {
  struct Case {
    const char* at;
    Object::Walk answer;
    const char* seen;
    bool finished;
  };
  const Case cases[] = {
      {"B", Object::Walk::skip_children, "ABD", true},
      {"C", Object::Walk::stop, "ABC", false},
      {"A", Object::Walk::skip_children, "A", true},
      {"D", Object::Walk::stop, "ABCD", false},
  };
  for (const Case& c : cases) {
    auto a = tree();
    std::string seen;
    const bool finished = a->visit([&](Object& o) {
      seen += o.name();
      return o.name() == c.at ? c.answer : Object::Walk::go_on;
    });
    EXPECT_EQ(seen, c.seen) << c.at;
    EXPECT_EQ(finished, c.finished) << c.at;
  }
}

}  // namespace
}  // namespace br
