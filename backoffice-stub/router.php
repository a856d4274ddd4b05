<?php
// Router of `php -S`: every address of the stub back office.
declare(strict_types=1);
require __DIR__ . '/lib/stub.php';

$path = rawurldecode((string)parse_url($_SERVER['REQUEST_URI'] ?? '/', PHP_URL_PATH));

if ($path === '/scripts/ws/kelmor.php') {
    if (($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'GET' && isset($_GET['wsdl'])) {
        header('Content-Type: text/xml; charset=utf-8');
        readfile(__DIR__ . '/www/scripts/ws/kelmor.wsdl');
    } else {
        stub_serve_soap();
    }
} elseif ($path === '/scripts/ws/kelmor.wsdl') {
    header('Content-Type: text/xml; charset=utf-8');
    readfile(__DIR__ . '/www/scripts/ws/kelmor.wsdl');
} elseif (preg_match('#^/reports/([0-9a-f]{32})\.html$#', $path, $m)) {
    stub_serve_report($m[1]);
} elseif ($path === '/brevionUpdate/setupBrevion.htm') {
    stub_serve_update_page();
} elseif (preg_match('#^/brevionUpdate/([A-Za-z0-9._-]+)$#', $path, $m)) {
    stub_serve_file(stub_state() . '/brevionUpdate/' . $m[1]);
} elseif (preg_match('#^/update/([A-Za-z0-9._-]+)$#', $path, $m)) {
    stub_serve_file(stub_state() . '/update/' . $m[1]);
} elseif (preg_match('#^/stub/(calls|stats|uploads)$#', $path, $m)) {
    stub_serve_control($m[1]);
} else {
    http_response_code(404);
    echo 'Introuvable';
}
