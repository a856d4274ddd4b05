// The hardware module's entry: the plugin object the program's loader finds.
#include "HardwareModule.h"
#include "Keychain.h"
#include "QtBluetooth.h"
#include "Streams.h"

#include <QObject>

// Each override forwards straight to a stream factory, the Bluetooth platform or the Keychain
// functions; the objects returned belong to the caller through unique_ptr, and the event callbacks
// move into the stream.
class THardwareModule : public QObject, public Hardware::TModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BREVION_HARDWARE_IID)
    Q_INTERFACES(Hardware::TModule)
public:
    std::unique_ptr<Hardware::TStream> bluetoothStream(const QString& address, quint16 channel,
                                                       Hardware::TStreamEvents events) override
    {
        return CreateBluetoothStream(address, channel, std::move(events));
    }
    std::unique_ptr<Hardware::TStream> serialStream(const QString& portName, qint32 baudRate,
                                                    Hardware::TStreamEvents events) override
    {
        return CreateSerialStream(portName, baudRate, std::move(events));
    }
    std::unique_ptr<Hardware::TBluetooth> bluetooth() override { return CreateQtBluetooth(); }

    // Without the keychain library Write and Read answer false, while Delete answers true; with
    // it, Delete also counts a missing entry as success.
    bool writeSecret(const QString& service, const QString& key, const QString& secret) override
    {
        return Keychain::Write(service, key, secret);
    }
    bool readSecret(const QString& service, const QString& key, QString& secret) override
    {
        return Keychain::Read(service, key, secret);
    }
    bool deleteSecret(const QString& service, const QString& key) override { return Keychain::Delete(service, key); }
};

#include "Module.moc"
