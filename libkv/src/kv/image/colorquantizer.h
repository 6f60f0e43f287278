#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QtGlobal>

class QImage;

namespace KV {

// One node of the colour octree; a node owns its children.
struct KV_EXPORT OctreeNode
{
    // A leaf at level colorBits (raising leafCount); any other node joins the reducible list
    // of its level.
    OctreeNode(int level, int colorBits, int& leafCount, OctreeNode* (&reducible)[8]);
    ~OctreeNode();
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    bool isLeaf;
    // 64 bits: the colours of whole animations are summed in one tree.
    qint64 pixelCount = 0;
    qint64 redSum = 0;
    qint64 greenSum = 0;
    qint64 blueSum = 0;
    qint64 alphaSum = 0;
    OctreeNode* next = nullptr; // next node of the same level's reducible list
    OctreeNode* children[8] = {};
};

// Octree colour quantisation: finds at most maxColors colours (with alpha) for the images fed
// to it.
class KV_EXPORT ColorQuantizer
{
public:
    ColorQuantizer(int maxColors, int colorBits);
    ~ColorQuantizer();
    ColorQuantizer(const ColorQuantizer&) = delete;
    ColorQuantizer& operator=(const ColorQuantizer&) = delete;

    // Adds every pixel of the image, reducing the tree whenever it holds too many colours.
    bool processImage(const QImage& image);
    // The found colours, in tree order, then zero entries.
    void getColorTable(RGBA (&table)[256]);

    // Adds `weight` pixels of the colour.
    static void addColor(OctreeNode*& node, unsigned char red, unsigned char green, unsigned char blue,
                         unsigned char alpha, int colorBits, int level, int& leafCount,
                         OctreeNode* (&reducible)[8], qint64 weight = 1);
    // Merges the most recently added node of the deepest reducible level into one leaf.
    static void reduceTree(int colorBits, int& leafCount, OctreeNode* (&reducible)[8]);
    static void getPaletteColors(const OctreeNode* node, RGBA (&table)[256], int& count);

private:
    bool hasReducible() const;

    OctreeNode* root = nullptr;
    int leafCount = 0;
    OctreeNode* reducible[8] = {};
    int maxColors;
    int colorBits;
};

} // namespace KV
