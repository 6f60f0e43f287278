/*
 * A section widget that folds its content away under a toggle button, by animating its own height
 * and that of the scroll area holding the content. A click reaches toggle, which records the state
 * and has updateHeights run the animations forward to open or backward to close. Heights build on
 * the collapsed height that setContentLayout measures, so a layout has to be set before toggling
 * can size the section properly.
 */
#include "section.h"

#include "kv/section/section_p.h"

#include <QLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace KV {

Section::Section(const QString& title, int animationDuration, bool expanded, QWidget* parent)
    : QWidget(parent)
    , d(new SectionPrivate)
{
    d->m_section = this;
    d->m_duration = animationDuration;
    d->m_expanded = expanded;

    d->m_toggleButton = new QToolButton(this);
    d->m_toggleButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->m_toggleButton->setArrowType(Qt::RightArrow);
    d->m_toggleButton->setText(title);
    d->m_toggleButton->setCheckable(true);
    d->m_toggleButton->setChecked(false);
    d->m_toggleButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    d->m_contentArea = new QScrollArea(this);
    d->m_contentArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->m_contentArea->setMinimumHeight(0);
    d->m_contentArea->setMaximumHeight(0);

    d->m_animation = new QParallelAnimationGroup(this);
    d->m_animation->addAnimation(new QPropertyAnimation(this, "maximumHeight"));
    d->m_animation->addAnimation(new QPropertyAnimation(this, "minimumHeight"));
    // The area's animation has to stay last: updateHeights adds the collapsed height to all the
    // others, which size the whole section, and none to this one.
    d->m_animation->addAnimation(new QPropertyAnimation(d->m_contentArea, "maximumHeight"));
    setAnimationDuration(animationDuration);

    d->m_mainLayout = new QVBoxLayout(this);
    d->m_mainLayout->setSpacing(0);
    d->m_mainLayout->setContentsMargins(0, 0, 0, 0);
    d->m_mainLayout->addWidget(d->m_toggleButton);
    d->m_mainLayout->addWidget(d->m_contentArea);

    connect(d->m_toggleButton, &QToolButton::toggled, this, &Section::toggle);
}

Section::~Section() = default;

void Section::setContentLayout(QLayout* layout)
{
    // A widget that already has a layout refuses a new one, so the old one goes first.
    delete d->m_contentArea->layout();
    d->m_contentArea->setLayout(layout);
    // The area's heights are animated, so its layout sets no minimum size of its own: without
    // this width the rows would be squeezed until their values no longer show.
    d->m_contentArea->setMinimumWidth(layout ? layout->minimumSize().width() : 0);
    // What remains is the height without content. With a 24 pixel button and the area limited to
    // 0, the hint and the result are 24; with an area filling its limit of 100, 124 - 100 is 24
    // again.
    d->m_collapsedHeight = sizeHint().height() - d->m_contentArea->maximumHeight();
    updateHeights();
}

bool Section::isExpanded() const
{
    return d->m_expanded;
}

void Section::setTitle(const QString& title)
{
    d->m_toggleButton->setText(title);
}

void Section::setAnimationDuration(int duration)
{
    d->m_duration = duration;
    for (int i = 0; i < d->m_animation->animationCount(); ++i)
        static_cast<QPropertyAnimation*>(d->m_animation->animationAt(i))->setDuration(duration);
}

void Section::updateHeights()
{
    if (d->m_collapsedHeight > 0)
        updateHeights(0, contentHeight(), d->m_duration);
}

void Section::contentResized(int duration)
{
    d->m_delayedDuration = duration;
    // The height before the change is kept now and the new one is read 10 ms later, once the
    // layout has had time to settle. If calls overlap, each timer uses the values of the latest
    // call.
    d->m_oldContentHeight = contentHeight();
    QTimer::singleShot(10, this, &Section::delayedUpdate);
}

void Section::toggle(bool expanded)
{
    if (d->m_toggleButton->isChecked() != expanded) {
        // The button's toggled signal comes back here with matching states.
        d->m_toggleButton->setChecked(expanded);
        return;
    }
    d->m_toggleButton->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    d->m_expanded = expanded;
    updateHeights();
    emit toggled(expanded);
}

void Section::delayedUpdate()
{
    updateHeights(d->m_oldContentHeight, contentHeight(), d->m_delayedDuration);
}

void Section::updateHeights(int from, int to, int duration)
{
    if (duration <= 0) {
        const int height = d->m_expanded ? to : from;
        setFixedHeight(height + d->m_collapsedHeight);
        d->m_contentArea->setMaximumHeight(height);
        return;
    }
    const int last = d->m_animation->animationCount() - 1;
    for (int i = 0; i <= last; ++i) {
        auto* animation = static_cast<QPropertyAnimation*>(d->m_animation->animationAt(i));
        // With a collapsed height of 24 and content from 0 to 100, the section runs from 24 to 124
        // and the area from 0 to 100.
        const int offset = i < last ? d->m_collapsedHeight : 0;
        animation->setDuration(duration);
        animation->setStartValue(offset + from);
        animation->setEndValue(offset + to);
    }
    // Closing plays the same values from end to start, so `from` and `to` need no swapping.
    d->m_animation->setDirection(d->m_expanded ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    d->m_animation->start();
}

int Section::contentHeight() const
{
    const QLayout* content = d->m_contentArea->layout();
    return content ? content->sizeHint().height() : 0;
}

} // namespace KV
