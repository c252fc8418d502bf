#pragma once

#include <QWidget>

class QHBoxLayout;

class QLineEdit;
class QVBoxLayout;

namespace Core::Ui {

// The outlined input of hand-made forms: a rounded outline (radius 28, 1 px; 2 px in the primary
// colour while the editor has the focus) with the label set into a gap of 4 px on its top edge, and
// 16 px of space left and right and 12 above and below the editor.
class OutlinedField : public QWidget
{
    Q_OBJECT
public:
    OutlinedField(const QString &label, QWidget *editor, QWidget *parent = nullptr);

    QWidget *editor() const { return m_editor; }
    QString label() const { return m_label; }
    // A widget at the end of the field, after the editor (a help button, a clear button).
    void setTrailing(QWidget *widget);
    // A field whose content a check refused: outline and label in the error colour.
    void setError(bool error);
    bool hasError() const { return m_error; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int labelHeight() const;
    int fieldHeight() const;
    QFont labelFont() const;

    QString m_label;
    QWidget *m_editor;
    QHBoxLayout *m_row = nullptr;
    bool m_hovered = false;
    bool m_error = false;
};

// Wraps `editor` in the outlined decoration with `label`.
OutlinedField *outlinedFieldDecoration(const QString &label, QWidget *editor);

// A line edit named `name`, holding `value`, outlined with `label` at the end of `column`.
QLineEdit *addOutlinedLine(QVBoxLayout *column, const QString &label, const QString &name,
                           const QString &value, QWidget *parent);

} // namespace Core::Ui
