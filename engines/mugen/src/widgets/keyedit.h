#pragma once

#include <QKeySequenceEdit>

// A key-sequence editor bound to the option key it edits; it tells its owner when it is
// shown (to load the stored key) and when the sequence changes (to store it).
class KeyEdit : public QKeySequenceEdit
{
    Q_OBJECT
public:
    // `key` must be a static literal: it is kept, not copied. The editor starts with
    // `defaultKey`, which it shows while no key is stored.
    KeyEdit(QWidget* parent, const char* key, int defaultKey);

signals:
    void onShow(KeyEdit* editor, const char* key);
    void onChanged(const char* key, const QKeySequence& sequence);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void changed(const QKeySequence& sequence);

private:
    const char* m_key;
};
