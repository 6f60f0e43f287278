#pragma once

#include "kv/kvglobal.h"
#include "kv/projimport/importinfo.h"

#include <QDialog>

class ImportModel;
class SortedProxyModel;
class Ui_ProjImportDlg;

namespace KV {
class Interface;
class OrganizableObject;
class Project;
} // namespace KV

// "Import from another project": picks items of one list of another open project, each
// with the name it is to get, and how conflicts are solved. It copies nothing itself.
class KV_EXPORT ProjImportDlg : public QDialog
{
    Q_OBJECT
public:
    ProjImportDlg(KV::Interface* iface, const char* iconKey);
    ~ProjImportDlg() override;

    // The name proposed for item `index` of `object`.
    virtual QString itemIdentifier(const KV::OrganizableObject& object, unsigned index) const = 0;
    // The project's list of the dialog's kind, or null.
    virtual KV::OrganizableObject* objectFromProject(KV::Project* project) const = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void populateBaseInfo(ImportInfo& info) const;
    // Below the destination list.
    void addWidget(QWidget* widget);

private slots:
    void on_allBut_clicked();
    void on_invBut_clicked();
    void on_clearBut_clicked();
    void on_projList_currentIndexChanged(int index);
    void on_addBut_clicked();
    void on_delBut_clicked();
    void on_sorted_toggled(bool on);

private:
    Ui_ProjImportDlg* ui;
    KV::Interface* m_interface;
    KV::Project* m_destination;
    KV::OrganizableObject* m_source = nullptr;
    SortedProxyModel* m_sourceModel;
    ImportModel* m_destinationModel;
};
