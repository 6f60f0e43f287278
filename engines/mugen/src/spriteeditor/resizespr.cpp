/*
 * Presets the group field and turns the state of the form's widgets into a ResizeSprInfo each time
 * getInfo() is called.
 */
#include "resizespr.h"
#include "ui_resizespr.h"

#include "groupdialogs/dialogicon.h"

ResizeSpr::ResizeSpr(QWidget* parent, int group) : QDialog(parent), m_ui(new Ui_ResizeSpr)
{
    m_ui->setupUi(this);
    m_ui->grpNum->setValue(group);
    setDialogIcon(*this, "spr_resize");
}

ResizeSpr::~ResizeSpr()
{
    delete m_ui;
}

ResizeSprInfo ResizeSpr::getInfo() const
{
    ResizeSprInfo info;
    info.range = m_ui->cur->isChecked() ? 0 : m_ui->all->isChecked() ? 1 : 2;
    info.interval = m_ui->interval->isChecked();
    info.group = m_ui->grpNum->value();
    info.start = m_ui->start->value();
    info.end = m_ui->end->value();
    info.xScale = m_ui->xscale->value();
    info.yScale = m_ui->yscale->value();
    // changeOf() casts this index to KV::ImageResizeFilter, so the list's entries must stand in
    // that enumeration's order.
    info.filter = m_ui->filter->currentIndex();
    return info;
}
