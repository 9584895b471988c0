#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <random>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace korvex::headband_sim {

inline constexpr quint16 kDefaultPort = 10903;
inline constexpr int kFrameIntervalMs = 100;  // ten frames a second, as the headband sends them

// What the simulated headband streams: the focus level with an optional slow wave and noise,
// blinks on demand, the battery, and the faults the control lines inject.
class FrameSource {
public:
    explicit FrameSource(unsigned seed = 1) : random_(seed) {}

    void setFocus(int focus) { focus_ = focus; }
    void setWave(bool on) { wave_ = on; }
    void setNoise(int amplitude) { noise_ = amplitude; }
    void blink() { blinkPending_ = true; }
    // The next frame: 4 bytes (version 1, focus, distraction, flags).
    QByteArray next();

private:
    std::mt19937 random_;
    int focus_ = 75;
    bool wave_ = false;
    int noise_ = 0;
    bool blinkPending_ = false;
    long tick_ = 0;
};

// The stand-in headband on loopback. The station's simulated link connects, asks for the
// advertisement with {"type":"scan"}, connects with {"type":"connect","id":...} and then receives
// {"type":"frame","data":"<hex>"} ten times a second and {"type":"battery","value":N}; see
// src/focus/HEADBAND.md.
class HeadbandSimulator : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString name = QStringLiteral("LumiBand-SIM01");
        unsigned seed = 1;
        int battery = 87;
        // Frames ten times a second by themselves; off, only tick() sends one (tests).
        bool autoFrames = true;
    };
    explicit HeadbandSimulator(Options options, QObject* parent = nullptr);
    ~HeadbandSimulator() override;

    // Listens on 127.0.0.1:port (0 picks a free one); false when it cannot.
    bool listen(quint16 port);
    quint16 port() const;
    QString id() const { return QStringLiteral("SIM-") + options_.name; }

    // One control line (focus N, wave on|off, noise N, blink, battery N, silent on|off, bad,
    // drop, help). Answers what to print; an error starts with "error: ".
    QString handleCommand(const QString& line);
    // Sends one frame to every connected station (the frame timer's tick).
    void tick();
    int streamingClients() const;

signals:
    void log(const QString& line);

private:
    struct Client {
        QTcpSocket* socket = nullptr;
        QByteArray pending;
        bool streaming = false;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handleMessage(Client& client, const QByteArray& line);
    void send(QTcpSocket* socket, const QByteArray& json);
    void broadcast(const QByteArray& json);
    void remove(QTcpSocket* socket);

    Options options_;
    QTcpServer* server_ = nullptr;
    std::vector<Client> clients_;
    FrameSource source_;
    QTimer frameTimer_;
    int battery_;
    bool silent_ = false;
};

}  // namespace korvex::headband_sim
