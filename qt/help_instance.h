#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>

#include <cstdint>
#include <memory>

#include "dialog/startup.h"

namespace kx7 {

// The window of the help instance: the help library's document, scrolled to one panel.
class HelpWindow final : public QTextBrowser {
    Q_OBJECT

  public:
    HelpWindow(const QString& title, const QString& html, QWidget* owner);

    void showPanel(std::uint16_t panel);
    // The panel shown last; 0 before any.
    std::uint16_t panel() const { return panel_; }

  private:
    std::uint16_t panel_ = 0;
};

// The help library "KX7RESP.HLP" is an HTML document in which each panel is a section
// anchored by its panel number. The instance reads it once; its window opens on the first
// request and belongs to the window the instance is associated with, so that it stays usable
// while that window runs modally.
class HelpInstance {
  public:
    // Nothing when the library cannot be read.
    static std::unique_ptr<HelpInstance> create(const HelpInit& init);
    ~HelpInstance();

    void associate(QWidget* owner) { owner_ = owner; }
    void showPanel(std::uint16_t panel);
    HelpWindow* window() const { return window_.data(); }

  private:
    HelpInstance(QString title, QString html) : title_(std::move(title)), html_(std::move(html)) {}

    QString title_;
    QString html_;
    QPointer<QWidget> owner_;
    QPointer<HelpWindow> window_;
};

}  // namespace kx7
