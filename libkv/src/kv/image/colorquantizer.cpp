/*
 * Collects the colours of one or more images in an octree and turns its leaves into a palette.
 * processImage feeds runs of equal pixels to addColor, which descends by one bit of red, green and
 * blue per level and sums the colour in a leaf. When there are more than maxColors leaves,
 * reduceTree folds nodes of the deepest level into leaves. The tree persists between calls, so
 * several images can share one palette, which getColorTable reads out as the mean of each leaf.
 */
#include "colorquantizer.h"

#include <QImage>

#include <algorithm>

namespace KV {

OctreeNode::OctreeNode(int level, int colorBits, int& leafCount, OctreeNode* (&reducible)[8])
    : isLeaf(level == colorBits)
{
    if (isLeaf) {
        ++leafCount;
    } else {
        // New nodes go to the head of their level's list, so reduceTree takes the newest first.
        // Levels here are below colorBits, at most 7, which fits the eight lists.
        next = reducible[level];
        reducible[level] = this;
    }
}

OctreeNode::~OctreeNode()
{
    for (OctreeNode* child : children)
        delete child;
}

ColorQuantizer::ColorQuantizer(int maxColors, int colorBits)
    : maxColors(maxColors), colorBits(std::max(1, std::min(colorBits, 8)))
{
}

ColorQuantizer::~ColorQuantizer()
{
    delete root;
}

bool ColorQuantizer::processImage(const QImage& source)
{
    // RGB32 is read as it is, its alpha byte taken as opaque: no copy of the picture.
    const bool opaque = source.format() == QImage::Format_RGB32;
    const QImage image = opaque || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32);
    const QRgb alpha = opaque ? 0xff000000u : 0u;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width;) {
            // A run of one colour adds at once what its pixels would add one by one: after
            // the first, each finds its leaf and changes neither the tree nor its reductions.
            const QRgb c = line[x] | alpha;
            int run = 1;
            while (x + run < width && (line[x + run] | alpha) == c)
                ++run;
            addColor(root, uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), uchar(qAlpha(c)),
                     colorBits, 0, leafCount, reducible, run);
            // One merge may not be enough: a node with a single child turns into a leaf without
            // lowering the count. The hasReducible test ends the loop when nothing is left to
            // merge.
            while (leafCount > maxColors && hasReducible())
                reduceTree(colorBits, leafCount, reducible);
            x += run;
        }
    }
    return true;
}

bool ColorQuantizer::hasReducible() const
{
    return std::any_of(std::begin(reducible), std::end(reducible), [](const OctreeNode* n) { return n; });
}

void ColorQuantizer::getColorTable(RGBA (&table)[256])
{
    std::fill(std::begin(table), std::end(table), RGBA(0, 0, 0, 0));
    int count = 0;
    getPaletteColors(root, table, count);
}

void ColorQuantizer::addColor(OctreeNode*& node, unsigned char red, unsigned char green,
                              unsigned char blue, unsigned char alpha, int colorBits, int level,
                              int& leafCount, OctreeNode* (&reducible)[8], qint64 weight)
{
    OctreeNode** at = &node;
    for (;; ++level) {
        if (!*at)
            *at = new OctreeNode(level, colorBits, leafCount, reducible);
        OctreeNode* current = *at;
        if (current->isLeaf) {
            current->pixelCount += weight;
            current->redSum += red * weight;
            current->greenSum += green * weight;
            current->blueSum += blue * weight;
            current->alphaSum += alpha * weight;
            return;
        }
        // Level 0 tests the top bit, level 1 the next. For red 200, green 100, blue 130 at level 0
        // the index is 4 + 0 + 1 = 5. Alpha does not choose the path; it is only averaged.
        const int mask = 0x80 >> level;
        const int index = (red & mask ? 4 : 0) | (green & mask ? 2 : 0) | (blue & mask ? 1 : 0);
        at = &current->children[index];
    }
}

void ColorQuantizer::reduceTree(int colorBits, int& leafCount, OctreeNode* (&reducible)[8])
{
    // Starting from the deepest level guarantees that the children are leaves: an inner child
    // would stand in the list one level below, which is empty.
    int level = colorBits - 1;
    while (level > 0 && !reducible[level])
        --level;
    OctreeNode* node = reducible[level];
    if (!node)
        return;
    // The node must leave the list before it becomes a leaf, or it would be reduced again.
    reducible[level] = node->next;
    int children = 0;
    for (OctreeNode*& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        node->alphaSum += child->alphaSum;
        delete child;
        child = nullptr;
        ++children;
    }
    node->isLeaf = true;
    // The children vanish and the node itself becomes one leaf: three children change the count by
    // -2.
    leafCount += 1 - children;
}

void ColorQuantizer::getPaletteColors(const OctreeNode* node, RGBA (&table)[256], int& count)
{
    if (!node)
        return;
    if (!node->isLeaf) {
        for (const OctreeNode* child : node->children)
            getPaletteColors(child, table, count);
        return;
    }
    // Leaves beyond the table's 256 entries are dropped.
    if (count >= 256)
        return;
    // The mean is weighted by pixels: 3 of red 100 and 1 of red 200 give 500 / 4 = 125. The test
    // for n comes before any call of mean, so a leaf without pixels divides nothing and becomes
    // opaque black.
    const qint64 n = node->pixelCount;
    auto mean = [n](qint64 sum) { return quint8(std::max<qint64>(0, std::min<qint64>(255, sum / n))); };
    table[count++] = n ? RGBA(mean(node->redSum), mean(node->greenSum), mean(node->blueSum), mean(node->alphaSum))
                       : RGBA(0, 0, 0, 255);
}

} // namespace KV
