/*
 * Runs the live results server for players' phones. The server belongs to a LiveHost object
 * parented to the main window and found by its object name, so it survives this screen being
 * closed and reopened; each screen instance reaches it through hostOf. start builds the options
 * from the network and port controls, creates the server for the open event's slot, and discards
 * it if starting fails. A one-second timer calls refresh, which enables the controls for the
 * current state and shows the address, its QR code, the follower count and any problem text.
 */
#include "LiveResultsScreen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QNetworkInterface>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

#include "MainWindow.h"
#include "World.h"
#include "live/LiveServer.h"
#include "live/QrCode.h"

namespace kestrova::ui {

namespace {

/// Holds the program's live results server beside the main window, so that it outlives the screen.
class LiveHost : public QObject {
  public:
    // This object name is the exact key hostOf searches for, so the two must match.
    explicit LiveHost(QObject* parent) : QObject(parent) { setObjectName("liveResultsHost"); }
    std::unique_ptr<live::LiveServer> server;
    // The event slot the current server was created for, set on each start.
    int slot = 0;
};

LiveHost* hostOf(MainWindow& shell, bool create) {
    // Only direct children of the window are searched. With create false, null is returned when no
    // host exists, so merely asking never creates one.
    auto* h = shell.findChild<LiveHost*>("liveResultsHost", Qt::FindDirectChildrenOnly);
    if (!h && create) h = new LiveHost(&shell);
    return h;
}

QPixmap qrPixmap(const std::string& text, int scale) {
    const live::QrCode code = live::qrCode(text);
    if (code.size == 0) return {};
    // Four blank modules of margin surround the code. For example, a 21-module code at scale 6
    // gives (21 + 8) * 6 = 174 pixels on each side.
    const int quiet = 4, side = (code.size + 2 * quiet) * scale;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < code.size; ++y)
        for (int x = 0; x < code.size; ++x)
            if (code.at(x, y)) p.fillRect((x + quiet) * scale, (y + quiet) * scale, scale, scale, Qt::black);
    return QPixmap::fromImage(img);
}

}  // namespace

LiveResultsScreen::LiveResultsScreen(MainWindow& shell) : Screen(shell, "frmLiveResults") {
    auto* layout = new QVBoxLayout(this);
    setGuideSection("live-results-on-phones");
    layout->addWidget(makeHeaderLabel());
    auto* intro = new QLabel(
        "The players follow the standings, their table and opponents, and the boards every table has "
        "finished on their phones, served by this computer on the room's network (no internet needed).");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    networks_ = new QComboBox;
    networks_->setObjectName("networkCombo");
    // Each entry's data holds the bind address, and the text is only its label. The loopback entry
    // comes first, followed by every non-loopback IPv4 address.
    networks_->addItem("This computer only (127.0.0.1)", "127.0.0.1");
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            networks_->addItem("Room network " + a.toString(), a.toString());
    // The first room-network address is preselected when one exists; otherwise the loopback entry
    // stays selected.
    if (networks_->count() > 1) networks_->setCurrentIndex(1);
    form->addRow("Network", networks_);
    port_ = new QSpinBox;
    port_->setObjectName("portSpin");
    // Zero is the minimum value and shows the special text in place of the number; it is passed
    // unchanged as options.port.
    port_->setRange(0, 65535);
    port_->setValue(8080);
    port_->setSpecialValueText("any free port");
    form->addRow("Port", port_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    startButton_ = commandButton(buttons, "Start", "startButton", [this] { start(); });
    stopButton_ = commandButton(buttons, "Stop", "stopButton", [this] { stop(); });
    commandButton(buttons, "Return", "returnButton", [this] { this->shell().showEventMenu(); });
    layout->addLayout(buttons);

    address_ = new QLabel;
    address_->setObjectName("addressLabel");
    address_->setAlignment(Qt::AlignCenter);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = address_->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    address_->setFont(f);
    layout->addWidget(address_);
    qr_ = new QLabel;
    qr_->setObjectName("qrLabel");
    qr_->setAlignment(Qt::AlignCenter);
    layout->addWidget(qr_, 1);
    followers_ = new QLabel;
    followers_->setObjectName("followersLabel");
    followers_->setAlignment(Qt::AlignCenter);
    layout->addWidget(followers_);
    problem_ = new QLabel;
    problem_->setObjectName("problemLabel");
    problem_->setWordWrap(true);
    problem_->setStyleSheet("color: #a03000");
    layout->addWidget(problem_);

    // The timer is a member, so polling stops with the screen while the server keeps running.
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_.start(1000);
    refresh();
}

QString LiveResultsScreen::caption() const { return QString::fromStdString(world().openEvent().caption()); }

live::LiveServer* LiveResultsScreen::server() const {
    auto* h = hostOf(const_cast<LiveResultsScreen*>(this)->shell(), false);
    return h ? h->server.get() : nullptr;
}

QString LiveResultsScreen::address() const {
    auto* s = server();
    if (!s || !s->running()) return {};
    // The URL uses the server's own bind address and port() rather than the current controls,
    // which may have been changed after starting.
    return q(live::liveUrl(s->options().bind, s->port()));
}

void LiveResultsScreen::start() {
    guarded("start", [&] {
        auto* h = hostOf(shell(), true);
        // A second start while the server is running does nothing.
        if (h->server && h->server->running()) return;
        live::LiveOptions options;
        options.bind = networks_->currentData().toString().toStdString();
        options.port = port_->value();
        h->slot = world().openEvent().slot();
        h->server = std::make_unique<live::LiveServer>(world().ctx(), h->slot, options);
        auto o = h->server->start();
        if (!o.ok) {
            // The failed server is dropped so server() returns null and refresh shows the stopped
            // state; the outcome is then reported.
            h->server.reset();
            o.show(shell().prompter());
        }
    });
    refresh();
}

void LiveResultsScreen::stop() {
    if (auto* h = hostOf(shell(), false)) {
        if (h->server) h->server->stop();
        // Only the server is released; the host stays as a child of the window for the next start.
        h->server.reset();
    }
    refresh();
}

void LiveResultsScreen::refresh() {
    auto* s = server();
    const bool on = s && s->running();
    startButton_->setEnabled(!on);
    stopButton_->setEnabled(on);
    networks_->setEnabled(!on);
    port_->setEnabled(!on);
    if (!on) {
        address_->setText("Not serving");
        qr_->clear();
        followers_->clear();
        problem_->clear();
        return;
    }
    const QString url = address();
    // The QR image is rebuilt only when the URL changes, not on every tick. Stopping sets the
    // label to "Not serving", so the next start always redraws it.
    if (address_->text() != url) {
        address_->setText(url);
        qr_->setPixmap(qrPixmap(url.toStdString(), 6));
    }
    const int n = s->followers();
    // Only exactly one gets the singular; for example, 0 gives "0 phones following".
    followers_->setText(n == 1 ? "1 phone following" : QString::number(n) + " phones following");
    problem_->setText(q(s->problem()));
}

}  // namespace kestrova::ui
