'''A BlueZ double for the tests: the bluez5 template of python-dbusmock, plus
what a pairing with a PIN needs and that template lacks.

Loaded with `python3 -m dbusmock --system --template THIS_FILE` on a private
system bus. Over the bluez5 template's agent manager it adds, on the main
object's org.bluez.Mock interface:

  AddRadio(hci, address, name, powered)                    -> adapter path
  AddPeer(hci, address, name, class, paired, le_only)      -> device path
  AddPeerOnDiscovery(hci, address, name, class, delay_ms)  the device appears
                                                           delay_ms after StartDiscovery
  SetPeerPin(address, pin)            the PIN the device expects ("" takes any)
  SetPairError(address, error)        Pair fails with this D-Bus error ("" clears)
  SetDiscoveryError(hci, error)       StartDiscovery fails with it ("" clears)
  SetExtraAgentRequests(requests)     before asking the paired device's PIN, the
                                      double asks the agent these too, each
                                      "Method /device/path" (e.g. another device)
  AgentCall(method, device)           calls the registered agent as BlueZ would
                                      (RequestPinCode, RequestPasskey,
                                      RequestConfirmation, RequestAuthorization,
                                      Cancel); answers "ok:VALUE" or "error:NAME"
  AgentLog()                          what the agents were asked and answered,
                                      and their registrations
  Calls(hci)                          the adapter's method calls, by name

Device1.Pair asks the agent that the caller registered for the device's PIN,
as BlueZ does for a legacy-pairing device: a refused request or a wrong PIN
fails the pairing with org.bluez.Error.AuthenticationFailed.
'''

import dbus
import dbus.lowlevel

from dbusmock import OBJECT_MANAGER_IFACE, mockobject
from dbusmock.templates import bluez5

BUS_NAME = 'org.bluez'
MAIN_OBJ = '/'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MOCK_IFACE = 'org.bluez.Mock'
ADAPTER_IFACE = 'org.bluez.Adapter1'
DEVICE_IFACE = 'org.bluez.Device1'
AGENT_IFACE = 'org.bluez.Agent1'

# Emptied by load(), which runs again on the mock's Reset(). The mock then loads
# this file anew, so the state lives in dbusmock's module, where the message
# filter installed by the first load finds it too.
STATE = mockobject.__dict__.setdefault('brevion_bluez_state', {})


def _reset_state():
    STATE.clear()
    STATE.update({
        'agents': {},          # agent path -> (bus name, capability)
        'senders': {},         # bus name -> agent path
        'pair_sender': None,   # bus name of the running Pair call
        'pins': {},            # address -> expected PIN
        'pair_errors': {},     # address -> D-Bus error name
        'discovery_errors': {},  # hci -> D-Bus error name
        'on_discovery': {},    # hci -> [(address, name, class, delay_ms)]
        'extra_requests': [],
        'log': [],
        'timers': [],
    })


def _adapter_path(hci):
    return '/org/bluez/' + hci


def _device_path(hci, address):
    return _adapter_path(hci) + '/dev_' + address.upper().replace(':', '_')


def _filter(_connection, message):
    # The callers' bus names, which the mock's methods do not see: BlueZ asks
    # the agent registered by the connection that called Pair.
    if message.get_type() == 1 and message.get_interface() == 'org.bluez.AgentManager1':
        args = message.get_args_list()
        if message.get_member() == 'RegisterAgent' and len(args) == 2:
            STATE['agents'][str(args[0])] = (message.get_sender(), str(args[1]))
            STATE['senders'][message.get_sender()] = str(args[0])
            STATE['log'].append(f'RegisterAgent {args[0]} {args[1]}')
        elif message.get_member() == 'UnregisterAgent' and len(args) == 1:
            STATE['log'].append(f'UnregisterAgent {args[0]}')
            STATE['agents'].pop(str(args[0]), None)
    elif message.get_type() == 1 and message.get_interface() == DEVICE_IFACE and message.get_member() == 'Pair':
        STATE['pair_sender'] = message.get_sender()
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


def _agent_for(sender):
    if sender and sender in STATE['senders'] and STATE['senders'][sender] in STATE['agents']:
        path = STATE['senders'][sender]
        return STATE['agents'][path][0], path
    for path, (name, _cap) in reversed(list(STATE['agents'].items())):
        return name, path
    return None, None


def _ask_agent(mock, sender, method, device):
    '''Calls the agent; answers ("ok", value) or ("error", name).'''
    name, path = _agent_for(sender)
    if not name:
        STATE['log'].append(f'{method} {device} -> error:no agent')
        return 'error', 'no agent'
    signatures = {
        'RequestPinCode': 'o', 'RequestPasskey': 'o', 'RequestAuthorization': 'o',
        'RequestConfirmation': 'ou', 'Cancel': '',
    }
    sig = signatures.get(method)
    if sig is None:
        return 'error', 'unknown method'
    args = [] if method == 'Cancel' else [dbus.ObjectPath(device)]
    if method == 'RequestConfirmation':
        args.append(dbus.UInt32(123456))
    try:
        value = mock.connection.call_blocking(name, path, AGENT_IFACE, method, sig, args, timeout=20)
        answer = ('ok', '' if value is None else str(value))
    except dbus.exceptions.DBusException as e:
        answer = ('error', e.get_dbus_name() or str(e))
    target = device if method != 'Cancel' else '-'
    STATE['log'].append(f'{method} {target} -> {answer[0]}:{answer[1]}')
    return answer


def _set_paired(device, paired):
    device.props[DEVICE_IFACE]['Paired'] = dbus.Boolean(paired, variant_level=1)
    device.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [
        DEVICE_IFACE, {'Paired': dbus.Boolean(paired, variant_level=1)}, []])


@dbus.service.method(DEVICE_IFACE, in_signature='', out_signature='')
def Pair(device):
    address = str(device.props[DEVICE_IFACE]['Address'])
    if bool(device.props[DEVICE_IFACE]['Paired']):
        raise dbus.exceptions.DBusException('Already paired', name='org.bluez.Error.AlreadyExists')
    error = STATE['pair_errors'].get(address)
    if error:
        raise dbus.exceptions.DBusException('Pairing failed', name=error)
    mock = mockobject.objects['/']
    sender = STATE['pair_sender']
    for request in STATE['extra_requests']:
        method, _, target = request.partition(' ')
        _ask_agent(mock, sender, method, target)
    kind, value = _ask_agent(mock, sender, 'RequestPinCode', device.path)
    expected = STATE['pins'].get(address, '')
    if kind != 'ok' or (expected and value != expected):
        raise dbus.exceptions.DBusException('Authentication Failed', name='org.bluez.Error.AuthenticationFailed')
    _set_paired(device, True)


def _add_device(hci, address, name, class_, paired, le_only):
    adapter = _adapter_path(hci)
    if adapter not in mockobject.objects:
        raise dbus.exceptions.DBusException(f'No adapter {hci}', name=MOCK_IFACE + '.NoSuchAdapter')
    path = _device_path(hci, address)
    props = {
        'Address': dbus.String(address.upper(), variant_level=1),
        'AddressType': dbus.String('random' if le_only else 'public', variant_level=1),
        'Name': dbus.String(name, variant_level=1),
        'Alias': dbus.String(name, variant_level=1),
        'Paired': dbus.Boolean(paired, variant_level=1),
        'Trusted': dbus.Boolean(False, variant_level=1),
        'Blocked': dbus.Boolean(False, variant_level=1),
        'Connected': dbus.Boolean(False, variant_level=1),
        'LegacyPairing': dbus.Boolean(not le_only, variant_level=1),
        'Adapter': dbus.ObjectPath(adapter, variant_level=1),
        'UUIDs': dbus.Array([], signature='s', variant_level=1),
        'RSSI': dbus.Int16(-60, variant_level=1),
        'ServicesResolved': dbus.Boolean(False, variant_level=1),
    }
    # BlueZ publishes a class only for BR/EDR devices, and none when it is 0.
    if not le_only and class_:
        props['Class'] = dbus.UInt32(class_, variant_level=1)
    if le_only:
        props['AdvertisingFlags'] = dbus.Array([dbus.Byte(6)], signature='y', variant_level=1)
    mock = mockobject.objects['/']
    mock.AddObject(path, DEVICE_IFACE, props, [
        ('CancelPairing', '', '', ''),
        ('Connect', '', '', ''),
        ('Disconnect', '', '', ''),
        ('Pair', '', '', Pair),
    ])
    mock.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                    [dbus.ObjectPath(path), {DEVICE_IFACE: props}])
    return path


def _set_discovering(adapter, value):
    adapter.props[ADAPTER_IFACE]['Discovering'] = dbus.Boolean(value, variant_level=1)
    adapter.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as', [
        ADAPTER_IFACE, {'Discovering': dbus.Boolean(value, variant_level=1)}, []])


@dbus.service.method(ADAPTER_IFACE, in_signature='', out_signature='')
def StopDiscovery(adapter):
    if not bool(adapter.props[ADAPTER_IFACE]['Discovering']):
        raise dbus.exceptions.DBusException('No discovery started', name='org.bluez.Error.Failed')
    _set_discovering(adapter, False)


@dbus.service.method(ADAPTER_IFACE, in_signature='', out_signature='')
def StartDiscovery(adapter):
    hci = adapter.path.rsplit('/', 1)[-1]
    error = STATE['discovery_errors'].get(hci)
    if error:
        raise dbus.exceptions.DBusException('Discovery refused', name=error)
    _set_discovering(adapter, True)
    from gi.repository import GLib  # pylint: disable=import-outside-toplevel

    def appear(entry):
        address, name, class_ = entry[0], entry[1], entry[2]
        if _device_path(hci, address) not in mockobject.objects:
            _add_device(hci, address, name, class_, False, False)
        return False

    for entry in STATE['on_discovery'].get(hci, []):
        STATE['timers'].append(GLib.timeout_add(entry[3], appear, entry))
    STATE['on_discovery'][hci] = []


@dbus.service.method(MOCK_IFACE, in_signature='sssb', out_signature='s')
def AddRadio(self, hci, address, name, powered):
    path = _adapter_path(hci)
    props = {
        'Address': dbus.String(address.upper(), variant_level=1),
        'AddressType': dbus.String('public', variant_level=1),
        'Name': dbus.String(name, variant_level=1),
        'Alias': dbus.String(name, variant_level=1),
        'Class': dbus.UInt32(268, variant_level=1),
        'Powered': dbus.Boolean(powered, variant_level=1),
        'Discoverable': dbus.Boolean(False, variant_level=1),
        'Pairable': dbus.Boolean(True, variant_level=1),
        'Discovering': dbus.Boolean(False, variant_level=1),
        'DiscoverableTimeout': dbus.UInt32(180, variant_level=1),
        'PairableTimeout': dbus.UInt32(0, variant_level=1),
        'UUIDs': dbus.Array([], signature='s', variant_level=1),
        'Modalias': dbus.String('usb:v1D6Bp0246d0540', variant_level=1),
    }
    self.AddObject(path, ADAPTER_IFACE, props, [
        ('RemoveDevice', 'o', '', bluez5.RemoveDevice),
        ('StartDiscovery', '', '', StartDiscovery),
        ('StopDiscovery', '', '', StopDiscovery),
        ('SetDiscoveryFilter', 'a{sv}', '', ''),
        ('GetDiscoveryFilters', '', 'as', 'ret = ["Transport"]'),
    ])
    self.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesAdded', 'oa{sa{sv}}',
                    [dbus.ObjectPath(path), {ADAPTER_IFACE: props}])
    return path


@dbus.service.method(MOCK_IFACE, in_signature='sssubb', out_signature='s')
def AddPeer(_self, hci, address, name, class_, paired, le_only):
    return _add_device(hci, address, name, class_, paired, le_only)


@dbus.service.method(MOCK_IFACE, in_signature='sssuu', out_signature='')
def AddPeerOnDiscovery(_self, hci, address, name, class_, delay_ms):
    STATE['on_discovery'].setdefault(hci, []).append((address, name, class_, delay_ms))


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetPeerPin(_self, address, pin):
    STATE['pins'][address.upper()] = pin


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetPairError(_self, address, error):
    STATE['pair_errors'][address.upper()] = error


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def SetDiscoveryError(_self, hci, error):
    STATE['discovery_errors'][hci] = error


@dbus.service.method(MOCK_IFACE, in_signature='as', out_signature='')
def SetExtraAgentRequests(_self, requests):
    STATE['extra_requests'] = [str(r) for r in requests]


@dbus.service.method(MOCK_IFACE, in_signature='so', out_signature='s')
def AgentCall(self, method, device):
    kind, value = _ask_agent(self, None, method, device)
    return f'{kind}:{value}'


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def AgentLog(_self):
    return dbus.Array(STATE['log'], signature='s')


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='as')
def Calls(_self, hci):
    adapter = mockobject.objects.get(_adapter_path(hci))
    if adapter is None:
        return dbus.Array([], signature='s')
    return dbus.Array([str(call[1]) for call in adapter.call_log], signature='s')


def load(mock, parameters):
    bluez5.load(mock, parameters)
    _reset_state()
    if not getattr(mock, 'brevion_filter', False):
        mock.connection.add_message_filter(_filter)
        mock.brevion_filter = True
