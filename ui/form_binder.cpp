#include "ui/form_binder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>
#include <algorithm>

#include "form/control_labels.h"
#include "form/control_names.h"
#include "layout/tab_order.h"
#include "platform/qt/qt_screen.h"
#include "ui/backdrop_label.h"
#include "ui/key_codes.h"
#include "ui/readout_widget.h"

namespace vevedo::ui {
namespace {

QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToLatin1(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

bool IsEditingShortcut(const QKeyEvent& key) {
  for (QKeySequence::StandardKey shortcut :
       {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo}) {
    if (key.matches(shortcut)) return true;
  }
  return false;
}

QColor ToQColor(form::Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

// What the operator may put into a text box, typed or pasted: no more than its maximum length
// (the program itself may show a longer text, as an instrument's reading can be) and only what
// its handlers accept.
class TextBoxValidator : public QValidator {
 public:
  TextBoxValidator(QLineEdit* edit, const form::Form& form, std::string name,
                   std::function<bool(std::string_view, std::string_view)> accepts)
      : QValidator(edit),
        form_(form),
        name_(std::move(name)),
        accepts_(std::move(accepts)),
        before_(edit->text()) {
    // The edit already holds the candidate text while it is checked, so what it is compared
    // with is the last text that stood, which may be the instrument's (a "-2.500", say).
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }
  State validate(QString& input, int& /*pos*/) const override {
    const int maxLength = form_.Get(name_).maxLength;
    if (maxLength > 0 && input.size() > maxLength && input.size() > before_.size()) return Invalid;
    // Only what the operator brings in is held to the box's characters.
    return Refused(input) > Refused(before_) ? Invalid : Acceptable;
  }

 private:
  qsizetype Refused(const QString& text) const {
    if (!accepts_) return 0;
    return std::count_if(text.begin(), text.end(), [this](QChar c) {
      const char latin1 = c.toLatin1();
      return !accepts_(name_, std::string_view(&latin1, 1));
    });
  }

  const form::Form& form_;
  std::string name_;
  std::function<bool(std::string_view, std::string_view)> accepts_;
  QString before_;
};

}  // namespace

void FormBinder::SyncCurrentEntry(QComboBox* combo, const QString& text) {
  const int entry = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (combo->currentIndex() != entry) combo->setCurrentIndex(entry);
}

QString FormBinder::SubstituteFace(const std::string& face) {
  const QString wanted = Latin1(face);
  if (QFontDatabase::hasFamily(wanted)) return wanted;
  // Liberation Sans keeps the metrics of the classic dialog face closely enough that every
  // caption fits its rectangle; Qt's own fallback is about a tenth wider.
  if (face == "MS Serif") return QStringLiteral("Liberation Serif");
  return QStringLiteral("Liberation Sans");
}

FormBinder::FormBinder(form::Form& form, QWidget* window, QWidget* client, QMenuBar* menuBar,
                       FormEventHandlers handlers)
    : QObject(window),
      form_(form),
      window_(window),
      client_(client),
      menuBar_(menuBar),
      handlers_(std::move(handlers)),
      twipsPerPixel_(platform::TwipsPerPixel(window)) {
  for (const auto& control : form_.Controls()) {
    if (control->kind == form::Kind::Window && windowName_.empty()) {
      windowName_ = control->name;
      window_->setObjectName(Latin1(control->name));
      window_->setWindowTitle(Latin1(control->text));
    } else if (control->kind == form::Kind::Menu) {
      CreateMenu(*control);
    } else {
      Create(*control);
    }
  }
  for (const auto& control : form_.Controls()) ApplyAll(*control);
  NameAfterLabels();
  form_.SetObserver(this);
}

FormBinder::~FormBinder() { form_.SetObserver(nullptr); }

QWidget* FormBinder::Widget(std::string_view name) const {
  const auto found = widgets_.constFind(QString::fromLatin1(name.data(), name.size()).toLower());
  return found == widgets_.constEnd() ? nullptr : found->data();
}

QAction* FormBinder::Action(std::string_view name) const {
  return actions_.value(QString::fromLatin1(name.data(), name.size()).toLower(), nullptr);
}

ReadoutWidget* FormBinder::Readout(std::string_view name) const {
  return qobject_cast<ReadoutWidget*>(Widget(name));
}

QWidget* FormBinder::Container(const form::Control& control) const {
  if (form::SameName(control.container, windowName_)) return client_;
  QWidget* parent = Widget(control.container);
  return parent != nullptr ? parent : client_;
}

void FormBinder::Create(const form::Control& control) {
  QWidget* parent = Container(control);
  QWidget* widget = nullptr;
  const std::string name = control.name;
  switch (control.kind) {
    case form::Kind::Frame:
      widget = new QGroupBox(parent);
      break;
    case form::Kind::Label: {
      // The activity indicator's caption changes with every reading.
      auto* label = form::SameName(name, form::names::RunningLabel) ? new BackdropLabel(parent)
                                                                    : new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case form::Kind::TextBox: {
      auto* edit = new QLineEdit(parent);
      edit->installEventFilter(this);
      names_.insert(edit, Latin1(name));
      connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
        fromWidget_ = true;
        form_.SetText(name, ToLatin1(text));
        fromWidget_ = false;
        if (handlers_.textEdited) handlers_.textEdited(name);
      });
      edit->setValidator(new TextBoxValidator(edit, form_, name, handlers_.acceptsText));
      widget = edit;
      break;
    }
    case form::Kind::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setCompleter(nullptr);
      combo->setMaxVisibleItems(16);
      // Enter in the edit field must never count as a pick; only the list picks.
      combo->lineEdit()->installEventFilter(this);
      names_.insert(combo->lineEdit(), Latin1(name));
      connect(combo, &QComboBox::activated, this, [this, combo, name](int index) {
        fromWidget_ = true;
        form_.SetText(name, ToLatin1(combo->itemText(index)));
        fromWidget_ = false;
        if (handlers_.picked) handlers_.picked(name, index);
      });
      connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, name](const QString& text) {
        fromWidget_ = true;
        form_.SetText(name, ToLatin1(text));
        fromWidget_ = false;
        if (handlers_.textEdited) handlers_.textEdited(name);
      });
      widget = combo;
      break;
    }
    case form::Kind::PictureBox:
      widget = new ReadoutWidget(parent, twipsPerPixel_);
      break;
    case form::Kind::OptionButton: {
      auto* option = new QRadioButton(parent);
      connect(option, &QRadioButton::clicked, this, [this, name] {
        if (handlers_.clicked) handlers_.clicked(name);
      });
      widget = option;
      break;
    }
    case form::Kind::Button: {
      auto* button = new QPushButton(parent);
      connect(button, &QPushButton::clicked, this, [this, name] {
        if (handlers_.clicked) handlers_.clicked(name);
      });
      widget = button;
      break;
    }
    case form::Kind::Window:
    case form::Kind::Menu:
      return;
  }
  widget->setObjectName(Latin1(name));
  widgets_.insert(Latin1(name).toLower(), widget);
  controlWidgets_.insert(&control, widget);
}

// The captions of the labels that name controls never change while the window lives, so the
// names are given once. The label becomes the control's buddy as well, which assistive technology
// reads as the control's "labelled by" relation.
void FormBinder::NameAfterLabels() {
  for (const auto& control : form_.Controls()) {
    if (control->namedBy.empty()) continue;
    QWidget* widget = Widget(control->name);
    const form::Control* label = form_.Find(control->namedBy);
    if (widget == nullptr || label == nullptr) continue;
    widget->setAccessibleName(Latin1(form::AccessibleName(label->text)));
    if (auto* caption = qobject_cast<QLabel*>(Widget(label->name))) caption->setBuddy(widget);
  }
}

// Tab follows the controls where they stand now. A layout moves one control after another, so the
// order is worked out again whenever a control that takes the focus or holds others has moved;
// the last move leaves it right.
void FormBinder::ChainTabOrder() {
  QWidget* previous = nullptr;
  for (const std::string& name : layout::TabOrder(form_)) {
    QWidget* widget = Widget(name);
    if (widget == nullptr) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void FormBinder::CreateMenu(const form::Control& control) {
  if (menuBar_ == nullptr) return;
  const std::string name = control.name;
  const bool hasEntries = std::any_of(
      form_.Controls().begin(), form_.Controls().end(),
      [&](const auto& other) { return form::SameName(other->container, control.name); });
  QAction* action = nullptr;
  QAction* parentAction = Action(control.container);
  QMenu* parentMenu = parentAction != nullptr ? parentAction->menu() : nullptr;
  if (hasEntries) {
    auto* menu = new QMenu(menuBar_);
    menu->setObjectName(Latin1(name));
    action = parentMenu != nullptr ? parentMenu->addMenu(menu) : menuBar_->addMenu(menu);
  } else {
    action =
        parentMenu != nullptr ? parentMenu->addAction(QString()) : menuBar_->addAction(QString());
    connect(action, &QAction::triggered, this, [this, name] {
      if (handlers_.menu) handlers_.menu(name);
    });
  }
  action->setObjectName(Latin1(name));
  actions_.insert(Latin1(name).toLower(), action);
}

void FormBinder::ApplyAll(const form::Control& control) {
  for (form::Property property :
       {form::Property::Font, form::Property::Rect, form::Property::List, form::Property::Text,
        form::Property::MaxLength, form::Property::BackColour, form::Property::ForeColour,
        form::Property::Checked, form::Property::Enabled, form::Property::Visible}) {
    Apply(control, property);
  }
}

void FormBinder::ControlChanged(const form::Control& control, form::Property property) {
  Apply(control, property);
}

void FormBinder::ApplyWindowRect() {
  const form::Rect& rect = form_.Get(windowName_).rect;
  const int menuHeight = menuBar_ != nullptr ? menuBar_->sizeHint().height() : 0;
  window_->move(platform::TwipsToPixels(rect.left, twipsPerPixel_),
                platform::TwipsToPixels(rect.top, twipsPerPixel_));
  window_->setFixedSize(platform::TwipsToPixels(rect.width, twipsPerPixel_),
                        platform::TwipsToPixels(rect.height, twipsPerPixel_) + menuHeight);
}

const FormBinder::ResolvedFont& FormBinder::Resolved(const form::Font& font, double points) {
  const auto key = std::make_tuple(font.face, points, font.bold);
  auto found = fonts_.find(key);
  if (found == fonts_.end()) {
    QFont resolved(SubstituteFace(font.face));
    resolved.setPointSizeF(points);
    resolved.setBold(font.bold);
    found = fonts_.emplace(key, ResolvedFont{resolved, QFontMetricsF(resolved), {}}).first;
  }
  return found->second;
}

// True when the label shows its caption in the control's own size and the caption fits its
// width: then a new caption changes nothing but the text (the activity indicator's does so with
// every reading).
bool FormBinder::FitsAtFullSize(const QWidget* label, const form::Control& control) {
  if (label->font().pointSizeF() != control.font.size) return false;
  const int width = platform::TwipsToPixels(control.rect.width, twipsPerPixel_);
  const ResolvedFont& font = Resolved(control.font, control.font.size);
  const QString text = Latin1(control.text);
  auto found = font.advances.constFind(text);
  if (found == font.advances.constEnd()) {
    // Captions that change often take a few values over and over; others are measured once.
    if (font.advances.size() >= 256) font.advances.clear();
    found = font.advances.insert(text, font.metrics.horizontalAdvance(text));
  }
  return *found <= width;
}

void FormBinder::Place(QWidget* widget, const form::Control& control) {
  const double tpp = twipsPerPixel_;
  const form::Rect& r = control.rect;
  const int width = platform::TwipsToPixels(r.width, tpp);
  int height = platform::TwipsToPixels(r.height, tpp);
  // A drop-down box's height follows its font.
  if (qobject_cast<QComboBox*>(widget) != nullptr) height = widget->sizeHint().height();
  // A caption wider than its label (a maximum full scale with a long unit, say) is set a little
  // smaller rather than cut, down to a size that still reads.
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    constexpr double kSmallestPoints = 6.0;
    double points = control.font.size;
    const ResolvedFont* font = &Resolved(control.font, points);
    while (points > kSmallestPoints && font->metrics.horizontalAdvance(label->text()) > width) {
      points = std::max(kSmallestPoints, points - 0.25);
      font = &Resolved(control.font, points);
    }
    if (label->font() != font->font) label->setFont(font->font);
    // A label keeps the size the form gives it. Fixed, it does not send its container a layout
    // request with every new caption (the activity indicator's comes with every reading).
    label->setFixedSize(width, height);
  }
  widget->setGeometry(platform::TwipsToPixels(r.left, tpp), platform::TwipsToPixels(r.top, tpp),
                      width, height);
}

void FormBinder::Apply(const form::Control& control, form::Property property) {
  if (control.kind == form::Kind::Window) {
    if (property == form::Property::Text) window_->setWindowTitle(Latin1(control.text));
    if (property == form::Property::Rect) ApplyWindowRect();
    return;
  }
  if (control.kind == form::Kind::Menu) {
    ApplyToMenu(control, property);
    return;
  }
  QWidget* widget = controlWidgets_.value(&control);
  if (widget == nullptr) return;
  switch (property) {
    case form::Property::Text:
      ApplyText(widget, control);
      break;
    case form::Property::List:
      if (auto* combo = qobject_cast<QComboBox*>(widget)) ApplyList(combo, control);
      break;
    case form::Property::Enabled:
      widget->setEnabled(control.enabled);
      break;
    case form::Property::Visible:
      widget->setVisible(control.visible);
      break;
    case form::Property::Checked:
      if (auto* option = qobject_cast<QRadioButton*>(widget)) option->setChecked(control.checked);
      break;
    case form::Property::BackColour:
      ApplyBackColour(widget, control);
      break;
    case form::Property::ForeColour: {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::WindowText, ToQColor(control.foreColour));
      widget->setPalette(palette);
      break;
    }
    case form::Property::Rect:
      Place(widget, control);
      if (control.kind != form::Kind::Label && control.kind != form::Kind::PictureBox) {
        ChainTabOrder();
      }
      break;
    case form::Property::Font:
      widget->setFont(Resolved(control.font, control.font.size).font);
      if (qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QLabel*>(widget) != nullptr) {
        Place(widget, control);
      }
      break;
    case form::Property::MaxLength:
      break;  // enforced by the box's validator, which reads it from the model
  }
}

void FormBinder::ApplyToMenu(const form::Control& control, form::Property property) {
  QAction* action = Action(control.name);
  if (action == nullptr) return;
  if (property == form::Property::Text) action->setText(Latin1(control.text));
  if (property == form::Property::Visible) action->setVisible(control.visible);
  if (property == form::Property::Enabled) action->setEnabled(control.enabled);
}

void FormBinder::ApplyText(QWidget* widget, const form::Control& control) {
  const QString text = Latin1(control.text);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
    if (!FitsAtFullSize(label, control)) Place(widget, control);
  }
  if (auto* box = qobject_cast<QGroupBox*>(widget)) box->setTitle(text);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget); edit != nullptr && !fromWidget_) {
    if (edit->text() != text) edit->setText(text);
  }
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const QSignalBlocker block(combo);
    // The current entry follows the text shown: Qt takes an edit text that names another entry
    // than the current one for a pick as soon as the edit field finishes (Enter, the focus moving
    // on), and a pick sends a command to the instrument.
    const bool changed = combo->currentText() != text;
    if (!fromWidget_) SyncCurrentEntry(combo, text);
    if (combo->currentText() != text) combo->setEditText(text);
    // A name wider than the box shows its beginning, not its end.
    if (changed) combo->lineEdit()->setCursorPosition(0);
  }
}

void FormBinder::ApplyList(QComboBox* combo, const form::Control& control) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (const std::string& entry : control.list) combo->addItem(Latin1(entry));
  // The open list shows whole names even where the box itself is narrower.
  combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) +
                                 2 * combo->view()->frameWidth());
  SyncCurrentEntry(combo, Latin1(control.text));
  combo->setEditText(Latin1(control.text));
}

// Only the boxes one types or picks in have a background of their own.
void FormBinder::ApplyBackColour(QWidget* widget, const form::Control& control) {
  auto* combo = qobject_cast<QComboBox*>(widget);
  if (qobject_cast<QLineEdit*>(widget) == nullptr && combo == nullptr) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, ToQColor(control.backColour));
  palette.setColor(QPalette::Disabled, QPalette::Base, ToQColor(control.backColour));
  widget->setPalette(palette);
  if (combo != nullptr) combo->lineEdit()->setPalette(palette);
}

bool FormBinder::eventFilter(QObject* watched, QEvent* event) {
  const auto found = names_.constFind(watched);
  if (found == names_.constEnd()) return QObject::eventFilter(watched, event);
  const std::string name = ToLatin1(*found);
  const bool isCombo = qobject_cast<QComboBox*>(Widget(name)) != nullptr;

  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isCombo) {
      return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    }
    // The standard editing shortcuts are the box's own, as in any text box: the key handlers would
    // read Ctrl+A as the letter A and refuse it. What a paste or an undo brings in still has to
    // pass the box's validator.
    if (IsEditingShortcut(*key)) return false;
    int keyCode = VirtualKeyCode(*key);
    bool swallow = handlers_.keyDown && handlers_.keyDown(name, keyCode, ShiftState(*key));
    // A key that would type a character the box does not take (a symbol from Shift and a digit,
    // say) is refused too, so the box never holds one.
    const bool types = !key->text().isEmpty() && key->text()[0].isPrint();
    if (!swallow && types && handlers_.acceptsText) {
      swallow = !handlers_.acceptsText(name, ToLatin1(key->text()));
    }
    // A full box takes no further character unless one is selected to be replaced.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); !swallow && types && edit != nullptr) {
      const int maxLength = form_.Get(name).maxLength;
      swallow = maxLength > 0 && edit->text().size() - edit->selectedText().size() >= maxLength;
    }
    return swallow;
  }
  if (event->type() == QEvent::FocusOut && !isCombo && handlers_.validate && !validating_) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus moving to another control of the same window, not to a message box or another window,
    // nor to the menu bar (Alt alone), which gives it back when the menu closes.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        reason == Qt::MenuBarFocusReason) {
      return false;
    }
    // The focus is on its way back to a box that refused to let it go: the control it passed
    // through was never really entered, so it is not checked (nor does it send) on leaving.
    if (holdingFocus_ != nullptr && holdingFocus_ != watched) return false;
    validating_ = true;
    const bool cancel = handlers_.validate(name);
    validating_ = false;
    if (cancel) {
      // Qt has already moved the focus by the time the box hears of it; bring it back.
      holdingFocus_ = watched;
      QPointer<QWidget> box = Widget(name);
      QTimer::singleShot(0, this, [this, box] {
        if (box) box->setFocus(Qt::OtherFocusReason);
        holdingFocus_ = nullptr;
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vevedo::ui
