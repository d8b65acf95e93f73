#include "engine/physics/dbvt_rebuild.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <new>
#include <vector>

namespace engine {
namespace {

// Bullet's node recycling: one freed node is kept for the next node made.
void FreeNode(btDbvt& tree, btDbvtNode* node) {
    btAlignedFree(tree.m_free);
    tree.m_free = node;
}

btDbvtNode* MakeNode(btDbvt& tree, const btDbvtVolume& volume) {
    btDbvtNode* node;
    if (tree.m_free) {
        node = tree.m_free;
        tree.m_free = nullptr;
    } else {
        node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    }
    node->parent = nullptr;
    node->data = nullptr;
    node->childs[1] = nullptr;
    node->volume = volume;
    return node;
}

btDbvtVolume Merged(const btDbvtVolume& a, const btDbvtVolume& b) {
    btDbvtVolume r;
    Merge(a, b, r);
    return r;
}

// Bullet's measure of a merged volume: its volume plus its edge lengths.
btScalar SizeOf(const btDbvtVolume& v) {
    const btVector3 edges = v.Lengths();
    return edges.x() * edges.y() * edges.z() + edges.x() + edges.y() + edges.z();
}

// Depth-first, inner nodes freed on the way (the leaf order Bullet's own rebuild starts from).
void CollectLeaves(btDbvt& tree, btDbvtNode* node, std::vector<btDbvtNode*>& leaves) {
    if (node->isinternal()) {
        CollectLeaves(tree, node->childs[0], leaves);
        CollectLeaves(tree, node->childs[1], leaves);
        FreeNode(tree, node);
    } else {
        leaves.push_back(node);
    }
}

bool LeftOfAxis(const btDbvtNode* node, const btVector3& origin, const btVector3& axis) {
    return btDot(axis, node->volume.Center() - origin) <= 0;
}

// Leaves left of the plane first, right of it after, swapped in Bullet's order; returns the left count.
int Split(btDbvtNode** leaves, int count, const btVector3& origin, const btVector3& axis) {
    int begin = 0, end = count;
    for (;;) {
        while (begin != end && LeftOfAxis(leaves[begin], origin, axis))
            ++begin;
        if (begin == end) break;
        while (begin != end && !LeftOfAxis(leaves[end - 1], origin, axis))
            --end;
        if (begin == end) break;
        --end;
        std::swap(leaves[begin], leaves[end]);
        ++begin;
    }
    return begin;
}

btDbvtVolume Bounds(btDbvtNode** leaves, int count) {
    btDbvtVolume volume = leaves[0]->volume;
    for (int i = 1; i < count; ++i)
        Merge(volume, leaves[i]->volume, volume);
    return volume;
}

// The smallest merged size in one row of the pair table and its first column (Bullet's scan takes the
// first pair in row order among equal sizes, and only sizes below infinity).
struct RowBest {
    btScalar Size = SIMD_INFINITY;
    int Column = -1;
};

// Pairs the two leaves whose merged volume is smallest (the first such pair in row order, as Bullet
// scans), puts their parent where the first was and the last leaf where the second was, until one is
// left. `sizes` holds the merged size of every pair at its current places (row < column), and each row
// its best pair, so a merge renews only the rows it touched instead of scanning every pair again.
void BottomUp(btDbvt& tree, btDbvtNode** leaves, int count, std::vector<btScalar>& sizes,
              std::vector<RowBest>& best) {
    const int n = count;
    sizes.resize(static_cast<size_t>(n) * n);
    best.assign(static_cast<size_t>(n), RowBest{});
    auto at = [&sizes, n](int i, int j) -> btScalar& {
        return i < j ? sizes[static_cast<size_t>(i) * n + j] : sizes[static_cast<size_t>(j) * n + i];
    };
    auto rescan = [&](int row, int columns) {
        RowBest b;
        const btScalar* r = &sizes[static_cast<size_t>(row) * n];
        for (int j = row + 1; j < columns; ++j) {
            if (r[j] < b.Size) {
                b.Size = r[j];
                b.Column = j;
            }
        }
        best[row] = b;
    };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            at(i, j) = SizeOf(Merged(leaves[i]->volume, leaves[j]->volume));
    for (int i = 0; i < n; ++i)
        rescan(i, n);
    while (count > 1) {
        btScalar smallest = SIMD_INFINITY;
        int first = -1, second = -1;
        for (int i = 0; i < count; ++i) {
            if (best[i].Size < smallest) {
                smallest = best[i].Size;
                first = i;
                second = best[i].Column;
            }
        }
        if (first < 0) {  // every size infinite or not a number (bounds out of all proportion)
            first = 0;
            second = 1;
        }
        btDbvtNode* a = leaves[first];
        btDbvtNode* b = leaves[second];
        btDbvtNode* parent = MakeNode(tree, Merged(a->volume, b->volume));
        parent->childs[0] = a;
        parent->childs[1] = b;
        a->parent = parent;
        b->parent = parent;
        const int last = count - 1;
        leaves[first] = parent;
        leaves[second] = leaves[last];
        --count;
        if (second != last) {
            for (int k = 0; k < count; ++k)
                if (k != second && k != first) at(second, k) = at(last, k);
        }
        for (int k = 0; k < count; ++k)
            if (k != first) at(first, k) = SizeOf(Merged(leaves[first]->volume, leaves[k]->volume));
        for (int i = 0; i < count; ++i) {
            RowBest& row = best[i];
            if (i == first || i == second || row.Column == first || row.Column == second ||
                row.Column == last) {
                rescan(i, count);
                continue;
            }
            // Only the sizes in the merged pair's two columns changed in this row.
            for (const int column : {first, second}) {
                if (column <= i || column >= count) continue;  // (the second is gone when it was last)
                const btScalar size = at(i, column);
                if (size < row.Size || (size == row.Size && column < row.Column)) {
                    row.Size = size;
                    row.Column = column;
                }
            }
        }
    }
}

btDbvtNode* TopDown(btDbvt& tree, btDbvtNode** leaves, int count, int threshold, std::vector<btScalar>& sizes,
                    std::vector<RowBest>& best) {
    static const btVector3 axes[] = {btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)};
    if (count <= 1) return leaves[0];
    if (count <= threshold) {
        BottomUp(tree, leaves, count, sizes, best);
        return leaves[0];
    }
    const btDbvtVolume volume = Bounds(leaves, count);
    const btVector3 origin = volume.Center();
    int splitCount[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < count; ++i) {
        const btVector3 x = leaves[i]->volume.Center() - origin;
        for (int j = 0; j < 3; ++j)
            ++splitCount[j][btDot(x, axes[j]) > 0 ? 1 : 0];
    }
    int bestAxis = -1, bestMiddle = count;
    for (int i = 0; i < 3; ++i) {
        if (splitCount[i][0] > 0 && splitCount[i][1] > 0) {
            const int middle = static_cast<int>(btFabs(btScalar(splitCount[i][0] - splitCount[i][1])));
            if (middle < bestMiddle) {
                bestAxis = i;
                bestMiddle = middle;
            }
        }
    }
    const int partition = bestAxis >= 0 ? Split(leaves, count, origin, axes[bestAxis]) : count / 2 + 1;
    btDbvtNode* node = MakeNode(tree, volume);
    node->childs[0] = TopDown(tree, leaves, partition, threshold, sizes, best);
    node->childs[1] = TopDown(tree, leaves + partition, count - partition, threshold, sizes, best);
    node->childs[0]->parent = node;
    node->childs[1]->parent = node;
    return node;
}

}  // namespace

void RebuildDbvtTopDown(btDbvt& tree, int bottomUpThreshold) {
    if (!tree.m_root) return;
    std::vector<btDbvtNode*> leaves;
    leaves.reserve(static_cast<size_t>(tree.m_leaves));
    CollectLeaves(tree, tree.m_root, leaves);
    std::vector<btScalar> sizes;
    std::vector<RowBest> best;
    tree.m_root =
        TopDown(tree, leaves.data(), static_cast<int>(leaves.size()), bottomUpThreshold, sizes, best);
    tree.m_root->parent = nullptr;
}

}  // namespace engine
