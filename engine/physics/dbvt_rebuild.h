#pragma once
// Rebuilding a Bullet dynamic bounding-volume tree into the very tree btDbvt::optimizeTopDown makes (the
// same nodes, volumes and child order, so every walk of it visits leaves in the same order), in much less
// time: Bullet pairs up the last few leaves of each branch by testing every pair again after each merge
// (cubic in the leaves), while this keeps the pair sizes between merges and only renews those of the
// merged node. An arena of a few thousand static pieces is rebuilt once per round.
class btDbvt;

namespace engine {

// The tree's leaves stay; its inner nodes are made anew. `bottomUpThreshold`: as optimizeTopDown's
// (at most this many leaves are paired bottom up; larger sets are split at the centre first).
void RebuildDbvtTopDown(btDbvt& tree, int bottomUpThreshold = 128);

}  // namespace engine
