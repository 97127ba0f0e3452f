#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// How the window asks the user a question: the title, the text and the button texts; the answer
// is the index of the chosen button, or -1 when the dialog was closed without a choice. The
// window asks through a replaceable function so that tests answer without a modal dialog.
class QuestionHandler
{
public:
    using Ask = std::function<int(QWidget* parent, const QString& title, const QString& text,
                                  const QStringList& buttons)>;

    // A modal message box with one push button per text, the first one the default.
    static int messageBox(QWidget* parent, const QString& title, const QString& text,
                          const QStringList& buttons);
};
