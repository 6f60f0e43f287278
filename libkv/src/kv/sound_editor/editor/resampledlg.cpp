/*
 * Lets the user pick sounds and a target format. The bits and rate tables translate between format
 * values and combo box rows in both directions, so their order must match the entries of the form.
 * The constructor fills the controls; info and selected read them back.
 */
#include "resampledlg.h"

#include "ui_resampledlg.h"

#include "kv/core/interface.h"
#include "kv/widgets/listselection.h"

#include <algorithm>
#include <iterator>

namespace {

const quint16 s_bits[] = {8, 16};
const quint32 s_freqs[] = {8000, 11000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000, 192000};

// The first position of `value` in the table; 0 when it is not there.
template <typename T, size_t N>
int positionOf(const T (&table)[N], T value)
{
    const auto found = std::find(std::begin(table), std::end(table), value);
    return found == std::end(table) ? 0 : int(found - std::begin(table));
}

} // namespace

ResampleDlg::ResampleDlg(QWidget* parent, QAbstractItemModel* sounds, int current, const KV::SampleInfo& info)
    : QDialog(parent), ui(new Ui_ResampleDlg)
{
    ui->setupUi(this);
    ui->bits->setCurrentIndex(positionOf(s_bits, info.bits));
    // 22050 Hz, for example, selects row 5; a rate missing from the table selects row 0, 8000 Hz.
    ui->samplerate->setCurrentIndex(positionOf(s_freqs, info.rate));
    // Other channel counts than 1 and 2 leave no entry current.
    ui->channels->setCurrentIndex(int(info.channels) - 1);
    ui->list->setModel(sounds);
    // Has to follow setModel, which gives the view a new selection.
    KV::preselectRow(ui->list, current);
    if (const KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("snd_resample")));
}

ResampleDlg::~ResampleDlg()
{
    delete ui;
}

KV::SampleInfo ResampleDlg::info() const
{
    KV::SampleInfo chosen;
    chosen.channels = quint16(ui->channels->currentIndex() + 1);
    // Without a current entry the index is -1; max turns it into 0, so the table is not read
    // before its start.
    chosen.bits = s_bits[std::max(0, ui->bits->currentIndex())];
    chosen.rate = s_freqs[std::max(0, ui->samplerate->currentIndex())];
    return chosen;
}

QModelIndexList ResampleDlg::selected() const
{
    return KV::selectedRows(ui->list);
}

void ResampleDlg::on_clear_clicked()
{
    KV::clearRows(ui->list);
}

void ResampleDlg::on_invert_clicked()
{
    KV::selectAllRows(ui->list, QItemSelectionModel::Toggle);
}

void ResampleDlg::on_all_clicked()
{
    KV::selectAllRows(ui->list, QItemSelectionModel::Select);
}
