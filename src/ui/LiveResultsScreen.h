#pragma once
// "Live results on the local network": starts and stops the server that gives the players' phones the
// live results of the open event, shows the address to type and its QR code, and counts the phones
// that follow. The server keeps running while the scorer works on the other screens.
#include <QTimer>

#include "Screen.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace kestrova::live {
class LiveServer;
}

namespace kestrova::ui {

class LiveResultsScreen : public Screen {
    Q_OBJECT
  public:
    explicit LiveResultsScreen(MainWindow& shell);
    QString caption() const override;

    /// The server of the program (created on first start; it lives as long as the main window).
    live::LiveServer* server() const;
    /// The address the phones type, or "" when the server is stopped.
    QString address() const;
    QComboBox* networks() const { return networks_; }
    QSpinBox* port() const { return port_; }
    QLabel* qrLabel() const { return qr_; }
    QLabel* followersLabel() const { return followers_; }

    void start();
    void stop();

  private:
    void refresh();

    QComboBox* networks_;
    QSpinBox* port_;
    QPushButton* startButton_;
    QPushButton* stopButton_;
    QLabel* address_;
    QLabel* qr_;
    QLabel* followers_;
    QLabel* problem_;
    QTimer timer_;
};

}  // namespace kestrova::ui
