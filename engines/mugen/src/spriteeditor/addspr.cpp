/*
 * Fills the dialog for added sprites and turns its widgets into an AddSprInfo. The nine axis
 * buttons behave as an exclusive group that may also be empty: axisToggled clears the others and
 * locks the X/Y fields, and getInfo reads the checked button's place in m_anchors as the anchor.
 * That place also picks the icon, so the button list and the icon list must keep the same order.
 */
#include "addspr.h"
#include "ui_addspr.h"

#include "groupdialogs/dialogicon.h"

#include "kv/core/interface.h"

#include <QIcon>

namespace {

const char* const anchorIcons[9] = {
    "spr_align_topleft",    "spr_align_topcenter",    "spr_align_topright",
    "spr_align_centerleft", "spr_align_centercenter", "spr_align_centerright",
    "spr_align_bottomleft", "spr_align_bottomcenter", "spr_align_bottomright",
};

// The axis x that asks for the bottom-middle anchor.
constexpr int bottomAnchorMark = 65535;

} // namespace

AddSpr::AddSpr(QWidget* parent, KV::SubItem palette, QPoint axis)
    : QDialog(parent), m_ui(new Ui_AddSpr)
{
    m_ui->setupUi(this);
    QToolButton* const buttons[9] = {m_ui->AxisNO, m_ui->AxisN, m_ui->AxisNL, m_ui->AxisO, m_ui->AxisC,
                                     m_ui->AxisL,  m_ui->AxisSO, m_ui->AxisS, m_ui->AxisSL};
    const KV::Interface* interface = KV::Interface::instance();
    for (int i = 0; i < 9; ++i) {
        m_anchors[i] = buttons[i];
        if (interface)
            buttons[i]->setIcon(interface->icon(QLatin1String(anchorIcons[i])));
        // Connected before the initial state is set, so that checking AxisS below runs axisToggled
        // and disables AxisX and AxisY.
        connect(buttons[i], &QToolButton::toggled, this, &AddSpr::axisToggled);
    }
    m_ui->pGrp->setValue(palette.group);
    m_ui->pIdx->setValue(palette.number);
    if (axis.x() == bottomAnchorMark) {
        m_ui->AxisS->setChecked(true);
    } else {
        m_ui->AxisX->setValue(axis.x());
        m_ui->AxisY->setValue(axis.y());
    }
    setDialogIcon(*this, "spr_add");
    adjustSize();
}

AddSpr::~AddSpr()
{
    delete m_ui;
}

AddSprInfo AddSpr::getInfo() const
{
    AddSprInfo info;
    info.axis = QPoint(m_ui->AxisX->value(), m_ui->AxisY->value());
    const bool detect = m_ui->detect->isChecked();
    info.group = detect ? -1 : m_ui->Grp->value();
    info.index = detect ? 0 : m_ui->Img->value();
    info.palette = {m_ui->pGrp->value(), m_ui->pIdx->value()};
    info.paletteMode = m_ui->pal->currentIndex() + 1;
    info.oneInc = m_ui->OneInc->isChecked();
    for (int i = 0; i < 9; ++i)
        if (m_anchors[i]->isChecked()) {
            // Position 7, AxisS, becomes anchor 8; without a checked button the default 0 stays.
            info.anchor = std::uint8_t(i + 1);
            break;
        }
    info.crop = m_ui->cropImg->currentIndex();
    info.reversed = m_ui->reversed->isChecked();
    return info;
}

void AddSpr::on_pal_currentIndexChanged(int index)
{
    // Index 0, which getInfo reports as paletteMode 1, leaves the palette fields disabled; getInfo
    // still reads them.
    m_ui->pGrp->setEnabled(index > 0);
    m_ui->pIdx->setEnabled(index > 0);
}

void AddSpr::axisToggled(bool checked)
{
    if (!m_reacting)
        return;
    if (checked) {
        auto* sender = qobject_cast<QToolButton*>(QObject::sender());
        // setChecked() emits toggled at once; with m_reacting false those nested calls return
        // before touching the fields. The search covers each tool button beneath the sender's
        // parent, so another one placed there would be unchecked too.
        m_reacting = false;
        if (sender && sender->parentWidget())
            for (QToolButton* other : sender->parentWidget()->findChildren<QToolButton*>())
                if (other != sender)
                    other->setChecked(false);
        m_reacting = true;
    }
    m_ui->AxisX->setEnabled(!checked);
    m_ui->AxisY->setEnabled(!checked);
}

void AddSpr::on_buttonBox_clicked(QAbstractButton* button)
{
    if (m_ui->buttonBox->standardButton(button) == QDialogButtonBox::Cancel)
        reject();
    else
        accept();
}

void AddSpr::on_detect_toggled(bool checked)
{
    m_ui->Grp->setEnabled(!checked);
    m_ui->Img->setEnabled(!checked);
    m_ui->OneInc->setEnabled(!checked);
    m_ui->TenInc->setEnabled(!checked);
}
