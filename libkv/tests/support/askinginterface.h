#pragma once

#include "support/nullinterface.h"

#include <QList>
#include <QString>

#include <optional>

namespace KVTest {

// Published for its life: keeps every question model code puts to the user, so tests see
// titles, texts, buttons and defaults, and answers each with `answer`, or with the
// asker's default while `answer` is unset.
class AskingInterface : public NullInterface
{
public:
    struct Question
    {
        Severity severity;
        QString title;
        QString text;
        unsigned buttons;
        Button defaultButton;
    };

    AskingInterface() { setGlobalInterface(this); }
    explicit AskingInterface(Button answer) : answer(answer) { setGlobalInterface(this); }

    Button ask(Severity severity, const QString& title, const QString& text, unsigned buttons,
               Button defaultButton) override
    {
        questions.append({severity, title, text, buttons, defaultButton});
        return answer.value_or(defaultButton);
    }

    QList<Question> questions;
    std::optional<Button> answer;
};

} // namespace KVTest
