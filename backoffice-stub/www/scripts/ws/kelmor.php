<?php
// The service endpoint, for a web server that serves www/ directly.
declare(strict_types=1);
require __DIR__ . '/../../../lib/stub.php';
if (($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'GET' && isset($_GET['wsdl'])) {
    header('Content-Type: text/xml; charset=utf-8');
    readfile(__DIR__ . '/kelmor.wsdl');
} else {
    stub_serve_soap();
}
