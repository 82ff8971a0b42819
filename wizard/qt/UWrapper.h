#pragma once
// TcxZibLabel: the transparent label of the welcome page. Its font lives in the label's style and
// can be changed attribute by attribute; writing a whole font switches the label to the native look.

#include <QFont>
#include <QLabel>

#include "wizard/LabelStyle.h"

using TcxQtLabelStyle = TcxLabelStyle<QFont>;

class TcxZibLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(QFont Font READ FontValue WRITE SetFont)

 public:
  explicit TcxZibLabel(QWidget* AOwner = nullptr);
  TcxZibLabel(const QString& ACaption, QWidget* AOwner);

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool AValue);

  // The style's font object itself; the label shows whatever it holds when it is next laid out or drawn.
  QFont& Font() { return FStyle.Font(); }
  QFont FontValue() const { return FStyle.Font(); }
  // Copies AFont into the style's font and switches the look-and-feel to the native style for good.
  void SetFont(const QFont& AFont);

  bool WordWrap() const { return wordWrap(); }
  void SetWordWrap(bool AValue) { setWordWrap(AValue); }

  TcxQtLabelStyle& Style() { return FStyle; }
  const TcxQtLabelStyle& Style() const { return FStyle; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int AWidth) const override;

 protected:
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  // Hands the style's font to QWidget when it differs; const because size hints need it too.
  void ApplyStyleFont() const;

  TcxQtLabelStyle FStyle;
  bool FTransparent = false;
};
