// The collapsible section: toggling, heights with and without animation, content layouts.
#include "kv/section/section.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A content layout of one label with a fixed size hint.
QVBoxLayout* content(int height)
{
    auto* layout = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("content"));
    label->setFixedHeight(height);
    layout->addWidget(label);
    return layout;
}

} // namespace

// The label asks for 400 pixels while the section is resized to 200, so the test passes only if
// the content's minimum reaches the section's own hint and the label keeps it when laid out.
TEST(Section, IsNeverNarrowerThanItsContent)
{
    KV::Section section(QStringLiteral("Title"), 0, true);
    auto* layout = new QVBoxLayout;
    auto* wide = new QLabel(QStringLiteral("wide"));
    wide->setMinimumWidth(400);
    layout->addWidget(wide);
    section.setContentLayout(layout);
    EXPECT_GE(section.minimumSizeHint().width(), 400);
    section.resize(200, section.sizeHint().height());
    section.show();
    // Runs the pending layout work, since the label's width is not settled before it.
    QCoreApplication::processEvents();
    EXPECT_GE(wide->width(), 400) << "a parent's layout keeps the section's minimum";
}

TEST(Section, ToggleEmitsOncePerCall)
{
    struct Case
    {
        bool from;
        bool to;
    };
    // Two of the four pairs change nothing, such as true to true: toggle() still emits once for
    // them, so a listener cannot take the signal as proof of a change.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        KV::Section section(QStringLiteral("Title"), 0, true);
        section.setContentLayout(content(40));
        section.toggle(c.from);
        // The spy is made after the first toggle, so only the call under test is counted.
        QSignalSpy toggled(&section, &KV::Section::toggled);
        section.toggle(c.to);
        ASSERT_EQ(toggled.size(), 1) << c.from << c.to;
        EXPECT_EQ(toggled.at(0).at(0).toBool(), c.to);
        EXPECT_EQ(section.isExpanded(), c.to);
        EXPECT_EQ(section.findChild<QToolButton*>()->arrowType(), c.to ? Qt::DownArrow : Qt::RightArrow);
    }
}

TEST(Section, HeightsWithoutAnimation)
{
    KV::Section section(QStringLiteral("Title"), 0, true);
    // The stored state is expanded: the content takes its height at once, the arrow still right.
    QVBoxLayout* layout = content(40);
    section.setContentLayout(layout);
    // The maximum height is what the section sets to open or close; in a settled state the minimum
    // equals it, which makes the height fixed.
    const int full = section.maximumHeight();
    EXPECT_EQ(section.findChild<QToolButton*>()->arrowType(), Qt::RightArrow);
    EXPECT_EQ(section.minimumHeight(), full);

    section.toggle(false);
    const int header = section.maximumHeight();
    EXPECT_GT(header, 0);
    // The layout's size hint is used rather than the plain 40, because the layout adds its margins
    // around the label.
    EXPECT_EQ(full, header + layout->sizeHint().height());
    section.toggle(true);
    EXPECT_EQ(section.maximumHeight(), full);

    // A click on the header runs the same toggle.
    section.findChild<QToolButton*>()->click();
    EXPECT_FALSE(section.isExpanded());
    EXPECT_EQ(section.maximumHeight(), header);
}

TEST(Section, ReplacedContentIsDeletedAndResizesLater)
{
    KV::Section section(QStringLiteral("Title"), 0, true);
    // A QPointer turns null when its object is deleted, which is how the test sees that the
    // section owns its layout and deletes it on replacement.
    QPointer<QVBoxLayout> first = content(40);
    section.setContentLayout(first);
    section.toggle(false);
    // Collapsing is the way to read the header's height alone; the section is opened again so that
    // the second layout lands in an expanded section.
    const int header = section.maximumHeight();
    section.toggle(true);
    QVBoxLayout* second = content(90);
    section.setContentLayout(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(section.maximumHeight(), header + second->sizeHint().height());

    // A grown content is measured 10 ms after it says so.
    auto* more = new QLabel(QStringLiteral("more"));
    more->setFixedHeight(30);
    second->addWidget(more);
    section.contentResized(0);
    const int grown = header + second->sizeHint().height();
    // Right after the call the old height must still stand, as the measuring is put off to the
    // event loop.
    EXPECT_LT(section.maximumHeight(), grown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return section.maximumHeight() == grown; }, 1000));
}

TEST(Section, AnimationPlaysBothWays)
{
    KV::Section section(QStringLiteral("Title"), 30, true);
    QVBoxLayout* layout = content(40);
    section.setContentLayout(layout);
    auto* animation = section.findChild<QAbstractAnimation*>();
    // Heights are read only after the animation has stopped, because they are in between while it
    // runs. The wait keeps the event loop going and gives up after 2000 ms.
    const auto settled = [animation] {
        return QTest::qWaitFor([animation] { return animation->state() == QAbstractAnimation::Stopped; }, 2000);
    };
    section.toggle(true);
    ASSERT_TRUE(settled());
    const int full = section.maximumHeight();
    EXPECT_EQ(section.minimumHeight(), full);
    // Collapsing plays the same animation backwards, down to the header.
    section.toggle(false);
    EXPECT_EQ(animation->direction(), QAbstractAnimation::Backward);
    ASSERT_TRUE(settled());
    EXPECT_EQ(section.maximumHeight(), full - layout->sizeHint().height());
    EXPECT_EQ(section.minimumHeight(), section.maximumHeight());
}

TEST(Section, UnmeasuredHeaderOnlyTurnsTheArrow)
{
    // An empty layout without a header measurement: a section whose hint is zero.
    KV::Section section(QString(), 0, true);
    section.findChild<QToolButton*>()->setFixedHeight(0);
    section.setContentLayout(new QVBoxLayout);
    // The maximum is noted before any toggle. With a zero hint there is no header height to close
    // to, so both toggles must leave it as it is and change only the state.
    const int maximum = section.maximumHeight();
    section.toggle(false);
    section.toggle(true);
    EXPECT_TRUE(section.isExpanded());
    EXPECT_EQ(section.maximumHeight(), maximum);
}
