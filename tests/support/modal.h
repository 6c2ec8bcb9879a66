#pragma once
// What a person does with the modal windows a handler opens (a message box,
// the file dialog, the dialog's own questions). A handler blocks in such a
// window's event loop, so a test lines its actions up before it clicks: each
// step waits for the next modal window of its kind to come to the front and
// acts on it from within that window's loop. A modal window that no step
// expects is noted and closed, so that a test never hangs on it. The script
// made last answers; an earlier one waits until it has gone.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class ModalScript {
 public:
  ModalScript() {
    Live().push_back(this);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (Live().back() == this) poll();
    });
    poll_.start(5);
  }
  ~ModalScript() {
    poll_.stop();
    std::erase(Live(), this);
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  ModalScript& onFileDialog(std::function<void(QFileDialog&)> act) {
    steps_.push_back({Kind::FileDialog, [act](QWidget* w) { act(*static_cast<QFileDialog*>(w)); }});
    return *this;
  }
  ModalScript& onMessageBox(std::function<void(QMessageBox&)> act) {
    steps_.push_back({Kind::MessageBox, [act](QWidget* w) { act(*static_cast<QMessageBox*>(w)); }});
    return *this;
  }

  bool done() const { return steps_.empty(); }
  // The titles of the modal windows that opened when no step expected them.
  const std::vector<std::string>& unexpected() const { return unexpected_; }

 private:
  enum class Kind { FileDialog, MessageBox };
  struct Step {
    Kind kind;
    std::function<void(QWidget*)> act;
  };

  static std::vector<ModalScript*>& Live() {
    static std::vector<ModalScript*> live;
    return live;
  }

  static void Close(QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    else w->close();
  }

  bool ActedOn(QWidget* w) const {
    for (const QPointer<QWidget>& p : acted_)
      if (p && p.data() == w) return true;
    return false;
  }

  static bool Is(Kind kind, QWidget* w) {
    return kind == Kind::FileDialog ? qobject_cast<QFileDialog*>(w) != nullptr
                                    : qobject_cast<QMessageBox*>(w) != nullptr;
  }

  // Acts each time another window comes to the front, also when one that was
  // acted on comes back (the file dialog after its replace question). One
  // that comes back with no step for it is on its way out (a confirmed
  // dialog closes right after its question) and is left alone.
  void poll() {
    QWidget* top = QApplication::activeModalWidget();
    if (top && !top->isVisible()) top = nullptr;
    if (top == front_.data()) {
      // Still in front long after its step: nothing will close it, so close it here.
      if (top && ++stuck_ > kStuckPolls) {
        unexpected_.push_back("left open: " + top->windowTitle().toStdString());
        Close(top);
      }
      return;
    }
    front_ = top;
    stuck_ = 0;
    if (!top) return;
    if (steps_.empty() || !Is(steps_.front().kind, top)) {
      if (ActedOn(top)) return;
      unexpected_.push_back(top->windowTitle().toStdString());
      Close(top);
      return;
    }
    acted_.emplace_back(top);
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // From a fresh turn of the loop: an action may open a window of its own
    // (the replace question), whose loop must still see this poll.
    QPointer<QWidget> target = top;
    QTimer::singleShot(0, &poll_, [target, act = std::move(step.act)] {
      if (target) act(target);
    });
  }

  static constexpr int kStuckPolls = 2000;  // ten seconds of polls
  QTimer poll_;
  int stuck_ = 0;
  std::deque<Step> steps_;
  QPointer<QWidget> front_;
  std::vector<QPointer<QWidget>> acted_;  // a window gone drops out, so its address may come again
  std::vector<std::string> unexpected_;
};

// --- the file dialog, as a person uses it -------------------------------------

inline QLineEdit* FileNameBox(QFileDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// What the name box shows.
inline QString ProposedName(QFileDialog& d) {
  QLineEdit* box = FileNameBox(d);
  return box ? box->text() : QString();
}

// The descriptions the file-type box offers, and the one shown.
inline QStringList FilterChoices(QFileDialog& d) {
  QStringList out;
  if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}
inline QString ShownFilter(QFileDialog& d) {
  auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  return combo ? combo->currentText() : QString();
}

// Replaces what the name box holds by `name`, key by key: a key with the
// character for each one (what an input method sends for a Chinese one).
inline void TypeFileName(QFileDialog& d, const QString& name) {
  QLineEdit* box = FileNameBox(d);
  if (!box) return;
  box->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  for (qsizetype i = 0; i < name.size(); ++i) {
    const qsizetype n = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
    const QString ch = name.mid(i, n);
    i += n - 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
    QApplication::sendEvent(box, &release);
  }
}

inline void ClickButton(QAbstractButton* button) {
  if (button) QTest::mouseClick(button, Qt::LeftButton);
}

// The dialog's confirm button (Save or Open) and its Cancel.
inline void PressAccept(QFileDialog& d) {
  if (auto* box = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return ClickButton(b);
}
inline void PressCancel(QFileDialog& d) {
  if (auto* box = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
    ClickButton(box->button(QDialogButtonBox::Cancel));
}

// Chooses the file type by its description with the arrow keys.
inline void ChooseFilter(QFileDialog& d, const QString& description) {
  auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  const int index = combo ? combo->findText(description) : -1;
  if (index < 0) return;
  combo->setFocus(Qt::OtherFocusReason);
  while (combo->currentIndex() != index)
    QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

// --- message boxes ------------------------------------------------------------

// What a message box shows, as a screen reader would read it.
struct SeenBox {
  std::string title;  // UTF-8
  std::string text;
  bool icon = false;
  bool okOnly = false;  // the OK button and no other
  bool applicationModal = false;
};

inline SeenBox Read(QMessageBox& box) {
  return {box.windowTitle().toStdString(), box.text().toStdString(), box.icon() != QMessageBox::NoIcon,
          box.buttons().size() == 1 && box.standardButtons() == QMessageBox::Ok,
          box.windowModality() == Qt::ApplicationModal};
}

inline void Press(QMessageBox& box, QMessageBox::StandardButton which) { ClickButton(box.button(which)); }

}  // namespace testsupport
