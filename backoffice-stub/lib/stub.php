<?php
// Brevion back office for tests and the demo: the SOAP service, the report pages,
// the update site and the test-control pages. Everything it keeps lives in the
// state folder (BREVION_STUB_STATE, default backoffice-stub/state).

declare(strict_types=1);

function stub_root(): string { return dirname(__DIR__); }

function stub_state(): string
{
    $dir = getenv('BREVION_STUB_STATE') ?: stub_root() . '/state';
    foreach (['', '/update', '/brevionUpdate'] as $sub) {
        if (!is_dir($dir . $sub)) {
            @mkdir($dir . $sub, 0700, true);
        }
    }
    return $dir;
}

// Failure switches, written by tests into switches.json (see README):
// refuse (text: every login refused with it), fault (text: every call answers a
// SOAP fault), slowMs (each call waits first), malformed (true: truncated XML),
// refuseUploads (true: history and test uploads answer code 0),
// badSignature (true: the update page carries a wrong signature),
// httpError (status: every SOAP call answers it without a body).
function stub_switches(): array
{
    $file = stub_state() . '/switches.json';
    if (!is_file($file)) {
        return [];
    }
    $data = json_decode((string)file_get_contents($file), true);
    return is_array($data) ? $data : [];
}

function stub_db(): PDO
{
    static $db = null;
    if ($db !== null) {
        return $db;
    }
    $db = new PDO('sqlite:' . stub_state() . '/stub.sqlite');
    $db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
    $db->exec('PRAGMA busy_timeout = 5000');
    $db->exec('CREATE TABLE IF NOT EXISTS technician (login TEXT PRIMARY KEY COLLATE NOCASE, hash TEXT NOT NULL,
               id INTEGER NOT NULL, devices TEXT NOT NULL, refused TEXT NOT NULL DEFAULT \'\')');
    $db->exec('CREATE TABLE IF NOT EXISTS upload (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,
               user_id INTEGER, date TEXT, hour TEXT, serial TEXT, data TEXT, received TEXT)');
    $db->exec('CREATE TABLE IF NOT EXISTS report (token TEXT PRIMARY KEY, user_id INTEGER, client TEXT,
               reference TEXT, historic_id INTEGER, test_id INTEGER, created TEXT)');
    $db->exec('CREATE TABLE IF NOT EXISTS call_log (id INTEGER PRIMARY KEY AUTOINCREMENT, operation TEXT, login TEXT)');
    $count = (int)$db->query('SELECT COUNT(*) FROM technician')->fetchColumn();
    if ($count === 0) {
        stub_seed($db);
    }
    return $db;
}

function stub_seed(PDO $db): void
{
    $file = getenv('BREVION_STUB_SEED') ?: stub_root() . '/seed.json';
    $seed = json_decode((string)file_get_contents($file), true);
    $insert = $db->prepare('INSERT OR REPLACE INTO technician (login, hash, id, devices, refused) VALUES (?, ?, ?, ?, ?)');
    foreach ($seed['technicians'] ?? [] as $t) {
        $insert->execute([$t['login'], password_hash($t['password'], PASSWORD_DEFAULT), (int)$t['id'],
                          implode(';', $t['devices'] ?? []), $t['refused'] ?? '']);
    }
}

function stub_log_call(string $operation, string $login = ''): void
{
    stub_db()->prepare('INSERT INTO call_log (operation, login) VALUES (?, ?)')->execute([$operation, $login]);
}

function stub_base_url(): string
{
    $host = $_SERVER['HTTP_HOST'] ?? '127.0.0.1';
    return 'http://' . $host;
}

function stub_status(int $code, string $message): array { return ['Code' => $code, 'Message' => $message]; }

// Checks "login;other;...;" with the password; answers the technician row or a status.
function stub_authenticate(string $loginList, string $password)
{
    $logins = array_values(array_filter(array_map('trim', explode(';', $loginList)), 'strlen'));
    if (!$logins) {
        return stub_status(400, 'Identifiant manquant');
    }
    $sw = stub_switches();
    if (!empty($sw['refuse'])) {
        return stub_status(403, (string)$sw['refuse']);
    }
    $q = stub_db()->prepare('SELECT * FROM technician WHERE login = ?');
    $q->execute([$logins[0]]);
    $row = $q->fetch(PDO::FETCH_ASSOC);
    if (!$row || !password_verify($password, $row['hash'])) {
        return stub_status(401, 'Identifiant ou mot de passe incorrect');
    }
    if ($row['refused'] !== '') {
        return stub_status(403, $row['refused']);
    }
    $row['logins'] = $logins;
    return $row;
}

// ---------------------------------------------------------------- operations

function WS_GetAvailableServeurWeb($Input)
{
    stub_log_call('WS_GetAvailableServeurWeb');
    return ['Status' => stub_status(200, 'OK')];
}

function WS_GetUser($Input)
{
    stub_log_call('WS_GetUser', (string)$Input->Login);
    $row = stub_authenticate((string)$Input->Login, (string)$Input->Password);
    if (!isset($row['hash'])) {
        return ['ProductList' => [], 'UserId' => 0, 'Status' => $row];
    }
    $list = [];
    foreach (array_filter(explode(';', $row['devices']), 'strlen') as $i => $serial) {
        $list[] = ['Id' => $i + 1, 'NumeroSerie' => $serial];
    }
    return ['ProductList' => $list, 'UserId' => (int)$row['id'], 'Status' => stub_status(200, 'OK')];
}

function WS_GetAllUser($Input)
{
    stub_log_call('WS_GetAllUser', (string)$Input->Login);
    $row = stub_authenticate((string)$Input->Login, (string)$Input->Password);
    if (!isset($row['hash'])) {
        return ['ProductList' => '', 'UserId' => 0, 'Status' => $row];
    }
    $entries = [];
    $q = stub_db()->prepare('SELECT login, devices FROM technician WHERE login = ?');
    foreach ($row['logins'] as $login) {
        $q->execute([$login]);
        if ($t = $q->fetch(PDO::FETCH_ASSOC)) {
            $entries[] = $login . '=' . $t['devices'];
        }
    }
    return ['ProductList' => implode('|', $entries), 'UserId' => (int)$row['id'], 'Status' => stub_status(200, 'OK')];
}

function stub_store_upload(string $kind, $Input, $record): array
{
    stub_log_call('WS_Set' . $kind);
    if (!empty(stub_switches()['refuseUploads'])) {
        return ['Status' => stub_status(0, 'Envoi refusé')];
    }
    $db = stub_db();
    $db->prepare('INSERT INTO upload (kind, user_id, date, hour, serial, data, received) VALUES (?, ?, ?, ?, ?, ?, ?)')
       ->execute([$kind, (int)$Input->Header->UserId, (string)($record->Date ?? ''), (string)($record->Hour ?? ''),
                  (string)($record->SerialNumber ?? ''), (string)($record->Data ?? ''), date('c')]);
    $id = (int)$db->lastInsertId();
    return ['Status' => stub_status($kind === 'Stat' ? 200 : $id, 'OK')];
}

function WS_SetHistory($Input) { return stub_store_upload('History', $Input, $Input->History); }
function WS_SetTest($Input) { return stub_store_upload('Test', $Input, $Input->Test); }
function WS_SetStat($Input) { return stub_store_upload('Stat', $Input, $Input->Stat); }

function WS_GetReport($Input)
{
    stub_log_call('WS_GetReport');
    $db = stub_db();
    $find = $db->prepare('SELECT COUNT(*) FROM upload WHERE id = ? AND kind = ?');
    $find->execute([(int)$Input->HistoricId, 'History']);
    $hasHistory = (int)$find->fetchColumn() > 0;
    $find->execute([(int)$Input->TestId, 'Test']);
    $hasTest = (int)$find->fetchColumn() > 0;
    if (!$hasHistory || !$hasTest) {
        return ['DownloadURL' => '', 'Status' => stub_status(404, 'Historique ou test inconnu')];
    }
    $token = bin2hex(random_bytes(16));
    $db->prepare('INSERT INTO report (token, user_id, client, reference, historic_id, test_id, created)
                  VALUES (?, ?, ?, ?, ?, ?, ?)')
       ->execute([$token, (int)$Input->Header->UserId, json_encode($Input->Client), json_encode($Input->Reference),
                  (int)$Input->HistoricId, (int)$Input->TestId, date('c')]);
    return ['DownloadURL' => stub_base_url() . '/reports/' . $token . '.html', 'Status' => stub_status(200, 'OK')];
}

function WS_GetUpdateFile($Input)
{
    stub_log_call('WS_GetUpdateFile', (string)$Input->Login);
    $row = stub_authenticate((string)$Input->Login, (string)$Input->Password);
    if (!isset($row['hash'])) {
        return ['URLs' => '', 'Status' => $row];
    }
    $urls = [];
    $listed = stub_state() . '/update/urls.txt';
    if (is_file($listed)) {
        // A test may list the addresses itself (odd names, duplicates, no scheme).
        foreach (file($listed, FILE_IGNORE_NEW_LINES) as $line) {
            $urls[] = str_replace('{base}', stub_base_url(), $line);
        }
    } else {
        foreach (scandir(stub_state() . '/update') as $name) {
            if ($name[0] !== '.' && is_file(stub_state() . '/update/' . $name)) {
                $urls[] = stub_base_url() . '/update/' . rawurlencode($name);
            }
        }
    }
    return ['URLs' => implode('|', $urls), 'Status' => stub_status(200, 'OK')];
}

// ---------------------------------------------------------------- SOAP endpoint

function stub_serve_soap(): void
{
    $sw = stub_switches();
    if (!empty($sw['slowMs'])) {
        usleep((int)$sw['slowMs'] * 1000);
    }
    if (!empty($sw['httpError'])) {
        http_response_code((int)$sw['httpError']);
        return;
    }
    $server = new SoapServer(stub_root() . '/www/scripts/ws/kelmor.wsdl',
                             ['cache_wsdl' => WSDL_CACHE_NONE, 'encoding' => 'UTF-8']);
    foreach (['WS_GetAvailableServeurWeb', 'WS_GetUser', 'WS_GetAllUser', 'WS_SetHistory', 'WS_SetStat',
              'WS_SetTest', 'WS_GetReport', 'WS_GetUpdateFile'] as $f) {
        $server->addFunction($f);
    }
    if (!empty($sw['fault'])) {
        $server->fault('SOAP-ENV:Server', (string)$sw['fault']);
        return;
    }
    ob_start();
    $server->handle();
    $out = (string)ob_get_clean();
    if (!empty($sw['malformed'])) {
        $out = substr($out, 0, intdiv(strlen($out), 2));
    }
    if (!empty($sw['cutShort'])) {
        // A body that ends before its announced length, under status 200.
        header('Content-Length: ' . (strlen($out) + 1000));
        $out = substr($out, 0, intdiv(strlen($out), 2));
    }
    echo $out;
}

// ---------------------------------------------------------------- report page

function h($s): string { return htmlspecialchars((string)$s, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8'); }

function stub_serve_report(string $token): void
{
    $db = stub_db();
    $q = $db->prepare('SELECT * FROM report WHERE token = ?');
    $q->execute([$token]);
    $r = $q->fetch(PDO::FETCH_ASSOC);
    if (!$r) {
        http_response_code(404);
        echo 'Rapport introuvable';
        return;
    }
    $client = json_decode($r['client'], true) ?: [];
    $ref = json_decode($r['reference'], true) ?: [];
    $u = $db->prepare('SELECT * FROM upload WHERE id = ?');
    $u->execute([(int)$r['test_id']]);
    $test = $u->fetch(PDO::FETCH_ASSOC) ?: [];
    $u->execute([(int)$r['historic_id']]);
    $history = $u->fetch(PDO::FETCH_ASSOC) ?: [];

    $testLines = preg_split('/\r\n|\n|\r/', trim((string)($test['data'] ?? '')));
    $names = explode(';', $testLines[0] ?? '');
    $values = explode(';', $testLines[1] ?? '');
    $verdict = function (array $keys) use ($names, $values): string {
        foreach ($keys as $k) {
            $i = array_search($k, $names, true);
            if ($i === false || ($values[$i] ?? '0') !== '1') {
                return 'Non conforme';
            }
        }
        return 'Conforme';
    };
    $compressor = $verdict(['softVersionTestConformity', 'compParamVersionTestConformity', 'distributorTestConformity',
                            'pumpTestConformity', 'inflateTestConformity', 'deflateTestConformity']);
    $mattress = $verdict(['matComTestConformity', 'matParamVersionTestConformity', 'leakTestConformity']);

    header('Content-Type: text/html; charset=utf-8');
    echo "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Rapport d'intervention</title>",
         '<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px}</style>',
         "</head><body>\n<h1>Rapport d'intervention</h1>\n";
    echo '<h2>Client</h2><table>';
    foreach (['Nom' => 'Lieu', 'Adress1' => 'Adresse', 'Adress2' => 'Ville', 'Tel' => 'Téléphone', 'Mail' => 'Mail'] as $k => $label) {
        echo '<tr><th>', h($label), '</th><td class="client-', h($k), '">', h($client[$k] ?? ''), '</td></tr>';
    }
    echo "</table>\n<h2>Références</h2><table>";
    foreach (['NameCompressor' => 'Compresseur', 'SerialNumberCompressor' => 'N° de série compresseur',
              'NameMattress' => 'Matelas', 'SerialNumberMattress' => 'N° de série matelas'] as $k => $label) {
        echo '<tr><th>', h($label), '</th><td>', h($ref[$k] ?? ''), '</td></tr>';
    }
    echo "</table>\n<h2>Test du ", h($test['date'] ?? ''), ' ', h($test['hour'] ?? ''), '</h2>';
    echo '<p>Compresseur : <strong class="verdict-compressor">', h($compressor), '</strong> — Matelas : <strong class="verdict-mattress">',
         h($mattress), '</strong></p><table>';
    foreach ($names as $i => $name) {
        echo '<tr><th>', h($name), '</th><td>', h($values[$i] ?? ''), '</td></tr>';
    }
    echo "</table>\n<h2>Historique du ", h($history['date'] ?? ''), ' ', h($history['hour'] ?? ''), '</h2><table>';
    foreach (preg_split('/\r\n|\n|\r/', trim((string)($history['data'] ?? ''))) as $line) {
        echo '<tr>';
        foreach (explode(';', $line) as $cell) {
            echo '<td>', h($cell), '</td>';
        }
        echo '</tr>';
    }
    echo "</table>\n</body></html>\n";
}

// ---------------------------------------------------------------- update site

// The update page lists the newest setup found in state/brevionUpdate, named
// setupBrevion-<version>.<ext>, with its Ed25519 signature made with the stub's
// signing key (test material in backoffice-stub/keys).
function stub_serve_update_page(): void
{
    $dir = stub_state() . '/brevionUpdate';
    $best = null;
    $bestVersion = '';
    foreach (scandir($dir) as $name) {
        if (preg_match('/^setupBrevion-([0-9.]+)\.[A-Za-z0-9]+$/', $name, $m) && version_compare($m[1], $bestVersion, '>')) {
            $best = $name;
            $bestVersion = $m[1];
        }
    }
    header('Content-Type: text/html; charset=utf-8');
    echo "<html><head><title>Brevion Connect</title></head><body>\n";
    if ($best !== null) {
        // The signed manifest names the setup, its version, size, hash and run
        // parameters; the page's own tags are not trusted by the client.
        $key = sodium_hex2bin(trim((string)file_get_contents(stub_root() . '/keys/update-signing.key')));
        $content = (string)file_get_contents($dir . '/' . $best);
        $switches = stub_switches();
        $manifestVersion = (string)($switches['manifestVersion'] ?? $bestVersion);
        $manifest = 'name=' . $best . "\n" . 'version=' . $manifestVersion . "\n" . 'size=' . strlen($content) . "\n"
            . 'sha256=' . hash('sha256', $content) . "\n" . 'parameters=' . "\n";
        $signature = sodium_crypto_sign_detached($manifest, $key);
        if (!empty($switches['badSignature'])) {
            $signature[0] = chr(ord($signature[0]) ^ 0x01);
        }
        $pageVersion = (string)($switches['pageVersion'] ?? $bestVersion);
        echo '<mxProduct>Brevion Connect</mxProduct>', "\n",
             '<mxVersion>', h($pageVersion), '</mxVersion>', "\n",
             '<mxDownload>', h(stub_base_url() . '/brevionUpdate/' . rawurlencode($best)), '</mxDownload>', "\n",
             '<mxClientSideName>', h($best), '</mxClientSideName>', "\n",
             '<mxRunParameters>', h((string)($switches['pageParameters'] ?? '')), '</mxRunParameters>', "\n",
             '<mxManifest>', base64_encode($manifest), '</mxManifest>', "\n",
             '<mxSignature>', bin2hex($signature), '</mxSignature>', "\n",
             '<mxAuthor>Brevion</mxAuthor><mxEmail>support@example.invalid</mxEmail>', "\n";
    }
    echo "</body></html>\n";
}

function stub_serve_file(string $path): void
{
    if (!is_file($path)) {
        http_response_code(404);
        echo 'Introuvable';
        return;
    }
    header('Content-Type: application/octet-stream');
    readfile($path);
}

// ---------------------------------------------------------------- test control

function stub_serve_control(string $what): void
{
    header('Content-Type: text/plain; charset=utf-8');
    $db = stub_db();
    if ($what === 'calls') {
        foreach ($db->query('SELECT operation, COUNT(*) AS n FROM call_log GROUP BY operation ORDER BY operation') as $r) {
            echo $r['operation'], '=', $r['n'], "\n";
        }
    } elseif ($what === 'stats') {
        foreach ($db->query("SELECT data FROM upload WHERE kind = 'Stat' ORDER BY id") as $r) {
            echo $r['data'];
        }
    } elseif ($what === 'uploads') {
        foreach ($db->query('SELECT id, kind, user_id, date, serial FROM upload ORDER BY id') as $r) {
            echo implode(';', [$r['id'], $r['kind'], $r['user_id'], $r['date'], $r['serial']]), "\n";
        }
    } else {
        http_response_code(404);
    }
}
