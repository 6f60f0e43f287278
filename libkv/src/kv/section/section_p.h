#pragma once

class QParallelAnimationGroup;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace KV {

class Section;

struct SectionPrivate
{
    Section* m_section = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QToolButton* m_toggleButton = nullptr;
    // The section's maximum and minimum height, then the content area's maximum height.
    QParallelAnimationGroup* m_animation = nullptr;
    QScrollArea* m_contentArea = nullptr;
    int m_duration = 0;
    int m_collapsedHeight = 0;
    int m_oldContentHeight = 0;
    int m_delayedDuration = 0;
    bool m_expanded = false;
};

} // namespace KV
