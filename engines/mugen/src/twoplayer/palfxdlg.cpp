/*
 * Plays a palette effect on a sprite while its values are edited. The fields are the way into
 * m_effect: templates and the reset write the fields through showEffect, and each field's slot
 * stores its value. A timer then applies m_effect to m_base, the colours of the chosen sprite, and
 * hands the result to the preview. Choosing a template, the defaults or another sprite stops the
 * timer, sets m_tick back to 0 and starts it again, so that the sine begins from its zero point.
 */
#include "palfxdlg.h"
#include "ui_palfxdlg.h"

#include "media/msprite.h"
#include "twoplayer/palfxmodel.h"

#include "kv/core/interface.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"
#include "kv/widgets/eimagewidget.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QMessageBox>

// Order matters here: the model is set before connectFields, which needs the selection model that
// setModel creates, and the slots are connected before defClicked, so that the defaults reach
// m_effect through them.
PalFXDlg::PalFXDlg(KV::Interface* interface)
    : QDialog(interface->mainWindow()), m_ui(new Ui_PalFXDlg), m_interface(interface),
      m_sprites(nullptr), m_folder(interface->resourcePath() + QStringLiteral("/engines/mugen/palFX"))
{
    KV::Project* project = interface->currentProject();
    m_sprites = project ? dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites)) : nullptr;
    // Opaque black until a sprite's colour table replaces it; entries that no table has covered
    // stay so.
    for (KV::RGBA& entry : m_base)
        entry = KV::RGBA{0, 0, 0, 255};
    m_ui->setupUi(this);
    adjustSize();
    m_model = new PalFXModel(m_ui->templates, m_folder);
    m_ui->templates->setModel(m_model);
    m_preview = new EImageWidget;
    m_ui->box->setWidget(m_preview);
    connectFields();
    m_timer.setInterval(16);
    const int count = m_sprites ? int(m_sprites->count()) : 0;
    m_ui->sel->setMaximum(count > 0 ? count - 1 : 0);
    defClicked();
    m_ui->sel->setValue(m_sprites ? std::max(m_sprites->selected(), 0) : 0);
    // The scroll bar signals nothing when its value is already the one set, for example 0, so the
    // sprite is loaded by a direct call.
    selChanged(m_ui->sel->value());
    setWindowIcon(interface->icon(QStringLiteral("st_palfx")));
}

PalFXDlg::~PalFXDlg() = default;

void PalFXDlg::connectFields()
{
    connect(m_ui->templates, &QListView::doubleClicked, this, &PalFXDlg::templClick);
    // Choosing a template, by a click or the keys, applies it at once.
    connect(m_ui->templates->selectionModel(), &QItemSelectionModel::currentChanged, this, &PalFXDlg::templClick);
    connect(m_ui->def, &QPushButton::clicked, this, &PalFXDlg::defClicked);
    connect(m_ui->sel, &QScrollBar::valueChanged, this, &PalFXDlg::selChanged);
    connect(&m_timer, &QTimer::timeout, this, &PalFXDlg::timerOut);
    const std::pair<QSpinBox*, void (PalFXDlg::*)(int)> fields[] = {
        {m_ui->addR, &PalFXDlg::aRChanged}, {m_ui->addG, &PalFXDlg::aGChanged}, {m_ui->addB, &PalFXDlg::aBChanged},
        {m_ui->mulR, &PalFXDlg::mRChanged}, {m_ui->mulG, &PalFXDlg::mGChanged}, {m_ui->mulB, &PalFXDlg::mBChanged},
        {m_ui->sinR, &PalFXDlg::sRChanged}, {m_ui->sinG, &PalFXDlg::sGChanged}, {m_ui->sinB, &PalFXDlg::sBChanged},
        {m_ui->period, &PalFXDlg::pChanged}, {m_ui->color, &PalFXDlg::cChanged},
    };
    for (const auto& field : fields)
        connect(field.first, QOverload<int>::of(&QSpinBox::valueChanged), this, field.second);
    connect(m_ui->invert, &QCheckBox::toggled, this, &PalFXDlg::iChanged);
}

// Setting a field to the value it already shows sends no signal. That is enough as long as
// m_effect changes through the fields alone, so don't assign it elsewhere without updating them.
void PalFXDlg::showEffect(const PalFXEffect& effect)
{
    QSpinBox* const adds[] = {m_ui->addR, m_ui->addG, m_ui->addB};
    QSpinBox* const muls[] = {m_ui->mulR, m_ui->mulG, m_ui->mulB};
    QSpinBox* const sines[] = {m_ui->sinR, m_ui->sinG, m_ui->sinB};
    for (int c = 0; c < 3; ++c) {
        adds[c]->setValue(effect.add[c]);
        muls[c]->setValue(effect.mul[c]);
        sines[c]->setValue(effect.sine[c]);
    }
    m_ui->period->setValue(effect.period);
    m_ui->color->setValue(effect.color);
    m_ui->invert->setChecked(effect.invert);
}

void PalFXDlg::on_horizontalSlider_valueChanged(int value)
{
    // The first two steps shrink and the others enlarge by whole factors: 0 gives 0.25, 1 gives
    // 0.5, 2 gives 1 and 5 gives 4.
    m_preview->setZoom(value == 0 ? 0.25f : value == 1 ? 0.5f : float(value - 1));
}

void PalFXDlg::on_pushButton_2_clicked()
{
    accept();
}

void PalFXDlg::templClick(const QModelIndex& index)
{
    // The timer stays stopped while a message box is open, so the effect starts from tick 0 once
    // it is closed.
    m_timer.stop();
    m_tick = 0;
    // The path needs the model's file name, not the translated text that the list displays. An
    // invalid index has row -1, for which name() is empty, and is turned away below.
    QFile file(m_folder + QLatin1Char('/') + m_model->name(index.row()) + QStringLiteral(".xml"));
    if (index.isValid() && file.open(QIODevice::ReadOnly)) {
        // Reading starts from a copy of the present effect, so values that the template leaves out
        // keep their settings. The copy goes to the fields even after an XML error, with what was
        // read up to it.
        PalFXEffect read = m_effect;
        const PalFXEffect::ReadResult result = read.readTemplate(file);
        showEffect(read);
        if (!result.message.isEmpty())
            QMessageBox::critical(this, m_interface->trText(0),
                                  m_interface->trText(1).arg(result.message).arg(result.line).arg(result.column));
    }
    m_timer.start();
}

void PalFXDlg::defClicked()
{
    m_timer.stop();
    m_tick = 0;
    showEffect(PalFXEffect());
    m_timer.start();
}

// Without an MSprite at the index, the former image and its colours stay in the preview. A table
// shorter than 256 entries replaces just the start of m_base.
void PalFXDlg::selChanged(int index)
{
    if (index < 0)
        return;
    m_timer.stop();
    m_tick = 0;
    auto* sprite = m_sprites && unsigned(index) < m_sprites->count() ? dynamic_cast<MSprite*>(m_sprites->at(unsigned(index)))
                                                                      : nullptr;
    if (sprite) {
        const QImage image = sprite->image();
        m_preview->setImage(image);
        const QVector<QRgb> table = image.colorTable();
        for (int i = 0; i < std::min(table.size(), 256); ++i)
            m_base[i] = KV::RGBA{std::uint8_t(qRed(table[i])), std::uint8_t(qGreen(table[i])),
                                 std::uint8_t(qBlue(table[i])), std::uint8_t(qAlpha(table[i]))};
    }
    // Shown counted from 1: index 2 with a maximum of 9 reads "3 / 10".
    m_ui->label->setText(QStringLiteral("%1 / %2").arg(m_ui->sel->value() + 1).arg(m_ui->sel->maximum() + 1));
    m_timer.start();
}

// Works from m_base each time, not from the last output, so the effect doesn't build up. m_tick is
// raised afterwards, so the first picture after a restart is that of tick 0.
void PalFXDlg::timerOut()
{
    KV::RGBA out[256];
    m_effect.apply(m_base, out, m_tick);
    m_preview->setPalette(out);
    ++m_tick;
}

void PalFXDlg::aRChanged(int value)
{
    m_effect.add[0] = value;
}

void PalFXDlg::aGChanged(int value)
{
    m_effect.add[1] = value;
}

void PalFXDlg::aBChanged(int value)
{
    m_effect.add[2] = value;
}

void PalFXDlg::mRChanged(int value)
{
    m_effect.mul[0] = value;
}

void PalFXDlg::mGChanged(int value)
{
    m_effect.mul[1] = value;
}

void PalFXDlg::mBChanged(int value)
{
    m_effect.mul[2] = value;
}

void PalFXDlg::sRChanged(int value)
{
    m_effect.sine[0] = value;
}

void PalFXDlg::sGChanged(int value)
{
    m_effect.sine[1] = value;
}

void PalFXDlg::sBChanged(int value)
{
    m_effect.sine[2] = value;
}

void PalFXDlg::pChanged(int value)
{
    m_effect.period = value;
}

void PalFXDlg::cChanged(int value)
{
    m_effect.color = value;
}

void PalFXDlg::iChanged(bool on)
{
    m_effect.invert = on;
}
