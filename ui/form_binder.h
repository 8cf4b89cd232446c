#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "form/form.h"

class QComboBox;
class QMenuBar;
class QMainWindow;

namespace vevedo::ui {

class ReadoutWidget;

// What the binding forwards from the widgets to the window's behaviour.
struct FormEventHandlers {
  std::function<void(std::string_view control, int listIndex)> picked;  // a drop-down entry
  std::function<void(std::string_view control)> clicked;                // a button
  std::function<void(std::string_view menu)> menu;
  std::function<void(std::string_view control)> textEdited;  // the model holds the new text
  // True when the key must not reach the box.
  std::function<bool(std::string_view control, int& keyCode, int shift)> keyDown;
  // True when the focus must stay in the box.
  std::function<bool(std::string_view control)> validate;
  // True when the text may stand in the box (typed or pasted).
  std::function<bool(std::string_view control, std::string_view text)> acceptsText;
};

// Mirrors a form model on real widgets: one widget per control (object name = control name),
// placed in twips mapped through the screen's logical resolution, and kept in step with every
// model change. Operator events go to the handlers; model changes made by the handlers come back
// to the widgets.
class FormBinder : public QObject, public form::FormObserver {
  Q_OBJECT

 public:
  // `window` is the top-level widget whose rectangle is the form's window control; `client` holds
  // the controls; `menuBar` (may be null) takes the menu entries.
  FormBinder(form::Form& form, QWidget* window, QWidget* client, QMenuBar* menuBar,
             FormEventHandlers handlers);
  ~FormBinder() override;

  QWidget* Widget(std::string_view name) const;
  QAction* Action(std::string_view name) const;
  ReadoutWidget* Readout(std::string_view name) const;
  double TwipsPerPixel() const { return twipsPerPixel_; }
  // The window's client height added to the menu bar, so the template size is all client area.
  void ApplyWindowRect();
  // Maps a face the system may lack onto an installed one with close metrics.
  static QString SubstituteFace(const std::string& face);

  void ControlChanged(const form::Control& control, form::Property property) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A control's face at one size, resolved once: looking a face up in the font database and
  // resolving a font cost far more than anything else a caption change does.
  struct ResolvedFont {
    QFont font;
    QFontMetricsF metrics;
    mutable QHash<QString, qreal> advances;  // pixels, by caption
  };
  const ResolvedFont& Resolved(const form::Font& font, double points);
  bool FitsAtFullSize(const QWidget* label, const form::Control& control);

  void Create(const form::Control& control);
  void CreateMenu(const form::Control& control);
  void ApplyAll(const form::Control& control);
  void Apply(const form::Control& control, form::Property property);
  void ApplyToMenu(const form::Control& control, form::Property property);
  void ApplyText(QWidget* widget, const form::Control& control);
  void ApplyList(QComboBox* combo, const form::Control& control);
  void ApplyBackColour(QWidget* widget, const form::Control& control);
  void Place(QWidget* widget, const form::Control& control);
  QWidget* Container(const form::Control& control) const;
  static void SyncCurrentEntry(QComboBox* combo, const QString& text);
  void NameAfterLabels();
  void ChainTabOrder();

  form::Form& form_;
  QWidget* window_;
  QWidget* client_;
  QMenuBar* menuBar_;
  FormEventHandlers handlers_;
  double twipsPerPixel_;
  std::string windowName_;
  QHash<QString, QPointer<QWidget>> widgets_;
  QHash<const form::Control*, QPointer<QWidget>> controlWidgets_;
  std::map<std::tuple<std::string, double, bool>, ResolvedFont> fonts_;
  QHash<QString, QAction*> actions_;
  QHash<QObject*, QString> names_;  // widget (or its line edit) to control name
  bool fromWidget_ = false;
  bool validating_ = false;
  QObject* holdingFocus_ = nullptr;  // a box whose check refused to let the focus go
};

}  // namespace vevedo::ui
