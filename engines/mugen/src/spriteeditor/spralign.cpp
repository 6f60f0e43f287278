/*
 * Lists the archive's sprites and adds the entered amount to the axis of each selected one. Three
 * buttons change the selection, one closes the dialog and one applies the amount; applying leaves
 * the dialog open, so repeated clicks add up.
 */
#include "spralign.h"
#include "ui_spralign.h"

#include "groupdialogs/dialogicon.h"

#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/widgets/listselection.h"

#include <QItemSelectionModel>

SprAlign::SprAlign(QWidget* parent, KV::Sprites* sprites, int current)
    : QDialog(parent), m_ui(new Ui_SprAlign), m_sprites(sprites)
{
    m_ui->setupUi(this);
    m_ui->list->setModel(sprites ? sprites->model() : nullptr);
    KV::preselectRow(m_ui->list, current);
    setDialogIcon(*this, "spr_align");
}

SprAlign::~SprAlign()
{
    delete m_ui;
}

void SprAlign::on_pushButton_3_clicked()
{
    KV::selectAllRows(m_ui->list, QItemSelectionModel::Toggle);
}

void SprAlign::on_pushButton_4_clicked()
{
    KV::clearRows(m_ui->list);
}

void SprAlign::on_pushButton_5_clicked()
{
    KV::selectAllRows(m_ui->list, QItemSelectionModel::Select);
}

void SprAlign::on_pushButton_2_clicked()
{
    reject();
}

void SprAlign::on_pushButton_clicked()
{
    if (!m_sprites)
        return;
    const QModelIndexList rows = KV::selectedRows(m_ui->list);
    if (rows.isEmpty())
        return;
    const QPoint amount(m_ui->xVal->value(), m_ui->yVal->value());
    // Several moves are bracketed into one change; a single move needs no bracket.
    const bool batch = rows.size() >= 2;
    if (batch)
        m_sprites->beginChange();
    // The row number serves as the archive position, so the model must list sprites in archive
    // order. An axis of (10, 20) moved by (3, -5) ends at (13, 15).
    for (const QModelIndex& row : rows)
        if (KV::Sprite* sprite = m_sprites->at(unsigned(row.row())))
            sprite->setOffset(sprite->offset() + amount);
    if (batch)
        m_sprites->endChange();
    emit update();
}
