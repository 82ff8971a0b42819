#include "wizard/qt/UWrapper.h"

#include <QEvent>

TcxZibLabel::TcxZibLabel(QWidget* AOwner) : QLabel(AOwner) {
  FStyle.Font() = QWidget::font();
  SetTransparent(true);
}

TcxZibLabel::TcxZibLabel(const QString& ACaption, QWidget* AOwner) : TcxZibLabel(AOwner) {
  setText(ACaption);
}

void TcxZibLabel::SetTransparent(bool AValue) {
  FTransparent = AValue;
  // An opaque label paints its palette's window colour; a transparent one lets the parent show through.
  setAutoFillBackground(!AValue);
  setAttribute(Qt::WA_NoSystemBackground, AValue);
  update();
}

void TcxZibLabel::SetFont(const QFont& AFont) {
  FStyle.SetFont(AFont);
  ApplyStyleFont();
}

void TcxZibLabel::ApplyStyleFont() const {
  if (QWidget::font() == FStyle.Font() && QWidget::font().resolveMask() == FStyle.Font().resolveMask())
    return;
  // The label's widget font follows its style; size hints ask for it from const context.
  const_cast<TcxZibLabel*>(this)->QWidget::setFont(FStyle.Font());
}

QSize TcxZibLabel::sizeHint() const {
  ApplyStyleFont();
  return QLabel::sizeHint();
}

QSize TcxZibLabel::minimumSizeHint() const {
  ApplyStyleFont();
  return QLabel::minimumSizeHint();
}

int TcxZibLabel::heightForWidth(int AWidth) const {
  ApplyStyleFont();
  return QLabel::heightForWidth(AWidth);
}

bool TcxZibLabel::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::Polish || AEvent->type() == QEvent::Show) ApplyStyleFont();
  return QLabel::event(AEvent);
}

void TcxZibLabel::paintEvent(QPaintEvent* AEvent) {
  ApplyStyleFont();
  QLabel::paintEvent(AEvent);
}

#include "moc_UWrapper.cpp"
