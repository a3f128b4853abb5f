/*
 * Checks how a container owns and orders its nodes and how they leave it. The tests hold raw
 * pointers to nodes owned by the tree, then add, raise, remove or destroy them and read back the
 * child list, the parent links or the lifetimes. The last case measures the bounds of a moved,
 * mirrored and partly hidden group.
 */
#include "engine/scene/container.hpp"

#include <gtest/gtest.h>

#include "engine/scene/shape.hpp"
#include "engine/scene/stage.hpp"

namespace engine {
namespace {

// Reduces the owning pointers to plain addresses, so one comparison covers number, identity and
// order. The result is valid only while those nodes live.
std::vector<const Node*> childrenOf(const Container& c) {
    std::vector<const Node*> out;
    for (const auto& child : c.children()) {
        out.push_back(child.get());
    }
    return out;
}

TEST(ContainerTest, KeepsChildrenInTheOrderAdded) {
    Stage stage;
    auto* a = stage.emplaceChild<Shape>();
    auto* b = stage.emplaceChild<Container>();
    auto* c = stage.addChild(std::make_unique<Shape>());
    EXPECT_EQ(childrenOf(stage), (std::vector<const Node*>{a, b, c}));
    EXPECT_EQ(b->parent(), &stage);
}

TEST(ContainerTest, BringToFrontMovesANodeAboveItsSiblings) {
    Stage stage;
    auto* a = stage.emplaceChild<Shape>();
    auto* b = stage.emplaceChild<Shape>();
    auto* c = stage.emplaceChild<Shape>();
    a->bringToFront();
    EXPECT_EQ(childrenOf(stage), (std::vector<const Node*>{b, c, a}));
    // Raising the node that is already on top must leave the order as it is.
    a->bringToFront();
    EXPECT_EQ(childrenOf(stage), (std::vector<const Node*>{b, c, a}));
}

TEST(ContainerTest, RemovedNodeGoesBackToTheCallerIntact) {
    Stage stage;
    auto* group = stage.emplaceChild<Container>();
    auto* leaf = group->emplaceChild<Shape>();
    // Ownership passes to the caller here: dropping the result would free the group and the leaf
    // under it. Only the link to the stage is cut.
    std::unique_ptr<Node> owned = group->removeFromParent();
    ASSERT_EQ(owned.get(), group);
    EXPECT_EQ(group->parent(), nullptr);
    EXPECT_TRUE(stage.children().empty());
    EXPECT_EQ(leaf->parent(), group);
    stage.addChild(std::move(owned));
    EXPECT_EQ(childrenOf(stage), (std::vector<const Node*>{group}));
}

TEST(ContainerTest, RemovingANodeOfAnotherParentDoesNothing) {
    Stage stage;
    Container other;
    auto* stranger = other.emplaceChild<Shape>();
    // Null means nothing was handed over, so the stranger is still owned by its real parent.
    EXPECT_EQ(stage.removeChild(*stranger), nullptr);
    EXPECT_EQ(stranger->parent(), &other);
}

TEST(ContainerTest, DestroyFreesTheNodeAndEverythingUnderIt) {
    Stage stage;
    auto* group = stage.emplaceChild<Container>();
    auto* leaf = group->emplaceChild<Shape>();
    // Taken before destroy(), because both raw pointers dangle afterwards, while these handles can
    // still be asked whether the nodes are gone.
    const auto groupLife = group->lifetime();
    const auto leafLife = leaf->lifetime();
    group->destroy();
    EXPECT_TRUE(groupLife.expired());
    EXPECT_TRUE(leafLife.expired());
    EXPECT_TRUE(stage.children().empty());
}

TEST(ContainerTest, DestroyChildrenEmptiesTheContainer) {
    Stage stage;
    const auto life = stage.emplaceChild<Shape>()->lifetime();
    stage.emplaceChild<Shape>();
    stage.destroyChildren();
    EXPECT_TRUE(stage.children().empty());
    EXPECT_TRUE(life.expired());
}

TEST(ContainerTest, ContentBoundsFollowPositionScaleAndVisibility) {
    Container root;
    auto* group = root.emplaceChild<Container>();
    group->setPosition(100, 50);
    group->setScale(-1, 2);
    group->emplaceChild<Shape>()->rect(0, 0, 10, 5).fill(0xFFFFFF);
    auto* hidden = group->emplaceChild<Shape>();
    hidden->rect(0, 0, 500, 500).fill(0xFFFFFF);
    hidden->setVisible(false);
    const auto bounds = root.contentBounds();
    ASSERT_TRUE(bounds);
    // Across, 0 to 10 mirrored gives -10 to 0, and moved by 100 gives 90 to 100. Down, 0 to 5
    // doubled and moved by 50 gives 50 to 60. Had the hidden square counted, the left edge would
    // be at -400.
    EXPECT_DOUBLE_EQ(bounds->x, 90);
    EXPECT_DOUBLE_EQ(bounds->y, 50);
    EXPECT_DOUBLE_EQ(bounds->width, 10);
    EXPECT_DOUBLE_EQ(bounds->height, 10);
}

}  // namespace
}  // namespace engine
