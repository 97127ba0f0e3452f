/*
 * Asks a question in a modal box and returns the position of the pressed button in the given list.
 */
#include "app/window/questionhandler.h"

#include <QMessageBox>
#include <QPushButton>

int QuestionHandler::messageBox(QWidget* parent, const QString& title, const QString& text,
                                const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> created;
    for (const QString& label : buttons)
        created << box.addButton(label, QMessageBox::AcceptRole);
    if (!created.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(created.first()));
    box.exec();
    // indexOf gives -1 when the clicked button is none of those created; with an empty list the
    // result is always -1.
    return int(created.indexOf(box.clickedButton()));
}
