#!/usr/bin/env python3
"""Writes the language files lang/<code>/{main,login,Configuration,misc}.ini and lang/keys.txt.

The texts live here, one row per key with its four languages, so that no language
can miss a key. French holds the designed texts. Run from anywhere:
    python3 resources/tools/make_lang.py
The pictures named in the IMAGE sections are drawn by make_pictures.py.
"""
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LANGS = ["fr", "gb", "de", "es"]


def t(fr, gb, de, es):
    return {"fr": fr, "gb": gb, "de": de, "es": es}


def same(text):
    return t(text, text, text, text)


def button_set(stem):
    # normal, pressed, hover, shown at once, disabled
    return same(",".join(f"{stem}_{state}.svg" for state in ["normal", "down", "hover", "normal", "disabled"]))


# ---------------------------------------------------------------- messages
ALARMS = [
    ("StrAlarmNone", t("Aucune", "None", "Kein Alarm", "Ninguna")),
    ("StrAlarmComSupport", t("Perte de communication avec le support", "Communication with the mattress lost",
                             "Kommunikation mit der Matratze unterbrochen", "Comunicación con el colchón perdida")),
    ("StrAlarmCRCSupport", t("Paramètres du support corrompus (CRC)", "Mattress parameters corrupted (CRC)",
                             "Matratzenparameter fehlerhaft (CRC)", "Parámetros del colchón dañados (CRC)")),
    ("StrAlarmNoSupport", t("Support non détecté", "No mattress detected", "Keine Matratze erkannt",
                            "Colchón no detectado")),
    ("StrAlarmFirstInflate", t("Défaut au premier gonflage", "First inflation fault", "Fehler bei der Erstbefüllung",
                               "Fallo en el primer inflado")),
    ("StrAlarmInflate", t("Défaut de gonflage", "Inflation fault", "Befüllungsfehler", "Fallo de inflado")),
    ("StrAlarmFlow", t("Défaut de débit persistant", "Persistent airflow fault", "Anhaltender Luftstromfehler",
                       "Fallo de caudal persistente")),
    ("StrAlarmPressure", t("Surpression", "Overpressure", "Überdruck", "Sobrepresión")),
    ("StrAlarmNoPressure", t("Pression nulle", "No pressure", "Kein Druck", "Presión nula")),
    ("StrAlarmDistri", t("Défaut du distributeur", "Distributor fault", "Verteilerfehler", "Fallo del distribuidor")),
    ("StrAlarmCRCComp", t("Paramètres du compresseur corrompus (CRC)", "Compressor parameters corrupted (CRC)",
                          "Kompressorparameter fehlerhaft (CRC)", "Parámetros del compresor dañados (CRC)")),
    ("StrAlarmCRCSoft", t("Logiciel corrompu (CRC)", "Software corrupted (CRC)", "Software fehlerhaft (CRC)",
                          "Software dañado (CRC)")),
    ("StrAlarmSector", t("Coupure secteur", "Mains power failure", "Netzausfall", "Corte de la red eléctrica")),
    ("StrAlarmWire", t("Défaut pneumatique", "Pneumatic fault", "Pneumatikfehler", "Fallo neumático")),
]

MODES = [
    t("Démarrage", "Start-up", "Anlauf", "Arranque"),
    t("Dynamique", "Dynamic", "Dynamisch", "Dinámico"),
    t("Statique", "Static", "Statisch", "Estático"),
    t("Soins", "Care", "Pflege", "Cuidados"),
    t("Mode inconnu", "Unknown mode", "Unbekannter Modus", "Modo desconocido"),
    t("Mode test", "Test mode", "Testmodus", "Modo de prueba"),
    t("Redémarrage matériel", "Hardware reset", "Hardware-Neustart", "Reinicio de hardware"),
    t("Redémarrage par le chien de garde", "Watchdog reset", "Neustart durch Watchdog", "Reinicio por watchdog"),
    t("Redémarrage (autre cause)", "Reset (other cause)", "Neustart (sonstige Ursache)", "Reinicio (otra causa)"),
]

TYPES = [
    t("Alarme", "Alarm", "Alarm", "Alarma"),
    t("Mode", "Mode", "Modus", "Modo"),
    t("Angle", "Angle", "Winkel", "Ángulo"),
    t("Régulation", "Regulation", "Regelung", "Regulación"),
] + [
    t(f"N° de série du support (octet {n})", f"Mattress serial no. (byte {n})", f"Matratzen-Seriennr. (Byte {n})",
      f"N.º de serie del colchón (byte {n})") for n in range(1, 5)
] + [
    t("Référence du support", "Mattress reference", "Matratzenreferenz", "Referencia del colchón"),
]

REGULATIONS = [
    t(f"Réglage de pression {n}", f"Pressure setting {n}", f"Druckeinstellung {n}", f"Ajuste de presión {n}")
    for n in range(10)
]

# Mattress references that read differently in other languages (the others are product
# names). The French reference is its own key and default, so French has no entry:
# "Interne" and "interne" are one key (keys ignore case) and both keep their designed case.
MATTRESS = [
    ("Pas de support", t(None, "No mattress", "Keine Matratze", "Sin colchón")),
    ("Interne", t(None, "Internal", "Intern", "Interno")),
]

REPORT = [
    ("StrNoFile", t("Aucun fichier", "No file", "Keine Datei", "Ningún archivo")),
    ("StrNoHistoricFile", t(
        "Aucun historique n'est disponible pour ce compresseur : téléchargez l'historique avant de demander le rapport.",
        "No history is available for this compressor: download the history before asking for the report.",
        "Für diesen Kompressor liegt kein Verlauf vor: Laden Sie den Verlauf herunter, bevor Sie den Bericht anfordern.",
        "No hay ningún historial de este compresor: descargue el historial antes de solicitar el informe.")),
    ("StrNoTestFile", t(
        "Aucun test n'est disponible pour ce compresseur : faites le test avant de demander le rapport.",
        "No test is available for this compressor: run the test before asking for the report.",
        "Für diesen Kompressor liegt kein Test vor: Führen Sie den Test durch, bevor Sie den Bericht anfordern.",
        "No hay ninguna prueba de este compresor: realice la prueba antes de solicitar el informe.")),
    ("StrErrPlace", t("Veuillez saisir le lieu de l'intervention.", "Please enter the place of the service visit.",
                      "Bitte geben Sie den Einsatzort ein.", "Introduzca el lugar de la intervención.")),
    ("StrErrAddress", t("Veuillez saisir l'adresse.", "Please enter the address.", "Bitte geben Sie die Adresse ein.",
                        "Introduzca la dirección.")),
    ("StrNoPhone", t("Veuillez saisir le numéro de téléphone.", "Please enter the telephone number.",
                     "Bitte geben Sie die Telefonnummer ein.", "Introduzca el número de teléfono.")),
    ("StrnoMail", t("Veuillez saisir l'adresse e-mail.", "Please enter the e-mail address.",
                    "Bitte geben Sie die E-Mail-Adresse ein.", "Introduzca la dirección de correo electrónico.")),
    ("StrNoConnection", t(
        "Pas de connexion Internet : la demande de rapport est mise en attente et sera envoyée automatiquement.",
        "No Internet connection: the report request is queued and will be sent automatically.",
        "Keine Internetverbindung: Die Berichtsanforderung wird vorgemerkt und automatisch gesendet.",
        "Sin conexión a Internet: la solicitud de informe queda en espera y se enviará automáticamente.")),
    ("StrHistoricNotSent", t(
        "L'historique n'a pas pu être envoyé : la demande de rapport est mise en attente et sera renvoyée automatiquement.",
        "The history could not be sent: the report request is queued and will be sent again automatically.",
        "Der Verlauf konnte nicht gesendet werden: Die Berichtsanforderung wird vorgemerkt und automatisch erneut gesendet.",
        "No se ha podido enviar el historial: la solicitud de informe queda en espera y se reenviará automáticamente.")),
    ("StrTestNotSent", t(
        "Le test n'a pas pu être envoyé : la demande de rapport est mise en attente et sera renvoyée automatiquement.",
        "The test could not be sent: the report request is queued and will be sent again automatically.",
        "Der Test konnte nicht gesendet werden: Die Berichtsanforderung wird vorgemerkt und automatisch erneut gesendet.",
        "No se ha podido enviar la prueba: la solicitud de informe queda en espera y se reenviará automáticamente.")),
    ("StrReportNotReceived", t(
        "Le serveur n'a pas produit le rapport : la demande est mise en attente et sera renvoyée automatiquement.",
        "The server did not produce the report: the request is queued and will be sent again automatically.",
        "Der Server hat den Bericht nicht erstellt: Die Anforderung wird vorgemerkt und automatisch erneut gesendet.",
        "El servidor no ha generado el informe: la solicitud queda en espera y se reenviará automáticamente.")),
]

MAIN_MESSAGES = [
    ("StrNoDeviceFound", t(
        "Aucun compresseur autorisé n'a été trouvé. Vérifiez que le compresseur est allumé et à proximité, puis relancez le programme.",
        "No authorised compressor was found. Check that the compressor is switched on and nearby, then start the program again.",
        "Es wurde kein zugelassener Kompressor gefunden. Prüfen Sie, ob der Kompressor eingeschaltet und in der Nähe ist, und starten Sie das Programm neu.",
        "No se ha encontrado ningún compresor autorizado. Compruebe que el compresor está encendido y cerca, y vuelva a iniciar el programa.")),
    ("StrConnectionLost", t(
        "La connexion avec le compresseur a été perdue : le test est interrompu.",
        "The connection to the compressor was lost: the test has been stopped.",
        "Die Verbindung zum Kompressor wurde unterbrochen: Der Test wurde abgebrochen.",
        "Se ha perdido la conexión con el compresor: la prueba se ha interrumpido.")),
    ("StrTestFailed", t(
        "Test terminé : le produit n'est pas conforme.",
        "Test finished: the product is not compliant.",
        "Test beendet: Das Produkt ist nicht konform.",
        "Prueba terminada: el producto no es conforme.")),
    ("StrDeviceNotResponding", t(
        "Le compresseur ne répond pas : le test est interrompu.",
        "The compressor is not responding: the test has been stopped.",
        "Der Kompressor antwortet nicht: Der Test wurde abgebrochen.",
        "El compresor no responde: la prueba se ha interrumpido.")),
    ("StrCommError", t(
        "Erreur de communication avec le compresseur : le test est interrompu.",
        "Communication error with the compressor: the test has been stopped.",
        "Kommunikationsfehler mit dem Kompressor: Der Test wurde abgebrochen.",
        "Error de comunicación con el compresor: la prueba se ha interrumpido.")),
    ("StrLockedDevice", t(
        "Le compresseur ne répond plus depuis trop longtemps : le test est arrêté.",
        "The compressor has not responded for too long: the test has been stopped.",
        "Der Kompressor antwortet seit zu langer Zeit nicht mehr: Der Test wurde beendet.",
        "El compresor lleva demasiado tiempo sin responder: la prueba se ha detenido.")),
    # guided test: start button reasons and progress line of the result page
    ("StrTestRunningTip", t("Un test est en cours.", "A test is running.", "Ein Test läuft.",
                            "Hay una prueba en curso.")),
    ("StrTestAbortedTip", t(
        "Test interrompu : choisissez Monitoring ou Historique pour en lancer un nouveau.",
        "Test stopped: choose Monitoring or History to start a new one.",
        "Test abgebrochen: Wählen Sie Monitoring oder Historie, um einen neuen zu starten.",
        "Prueba interrumpida: elija Monitorización o Historial para iniciar una nueva.")),
    ("StrTestProgress", t("%1 : encore %2 min %3 s au plus", "%1: at most %2 min %3 s left",
                          "%1: noch höchstens %2 min %3 s", "%1: quedan como máximo %2 min %3 s")),
    ("StrPhaseDetecting", t("Détection du mode test", "Detecting test mode", "Testmodus wird erkannt",
                            "Detectando el modo de prueba")),
    ("StrPhaseVersions", t("Versions", "Versions", "Versionen", "Versiones")),
    ("StrPhaseDistributor", t("Positionnement distributeur", "Distributor position", "Verteilerstellung",
                              "Posición del distribuidor")),
    ("StrPhasePump", t("Pompe", "Pump", "Pumpe", "Bomba")),
    ("StrPhaseInflate", t("Gonflage", "Inflation", "Aufpumpen", "Inflado")),
    ("StrPhaseLeak", t("Fuite", "Leak", "Dichtheit", "Fuga")),
    ("StrPhaseDeflate", t("Dégonflage", "Deflation", "Entleeren", "Desinflado")),
    # main window status line and history files
    ("StrStatusDisconnected", t("Compresseur non connecté", "Compressor not connected",
                                "Kompressor nicht verbunden", "Compresor no conectado")),
    ("StrStatusConnecting", t("Connexion au compresseur %1...", "Connecting to compressor %1...",
                              "Verbindung mit Kompressor %1...", "Conectando con el compresor %1...")),
    ("StrStatusConnected", t("Compresseur %1 connecté", "Compressor %1 connected",
                             "Kompressor %1 verbunden", "Compresor %1 conectado")),
    ("StrStatusSearching", t("Recherche du compresseur...", "Searching for the compressor...",
                             "Suche nach dem Kompressor...", "Buscando el compresor...")),
    ("StrStatusWaitingData", t("En attente des données du compresseur", "Waiting for data from the compressor",
                               "Warten auf Daten des Kompressors", "Esperando datos del compresor")),
    ("StrStatusMonitoring", t("Surveillance en direct", "Live monitoring", "Live-Überwachung",
                              "Supervisión en directo")),
    ("StrStatusMonitoringEnded", t("Surveillance terminée : relancez-la sur le compresseur",
                                   "Monitoring ended: start it again on the compressor",
                                   "Überwachung beendet: am Kompressor neu starten",
                                   "Supervisión terminada: vuelva a iniciarla en el compresor")),
    ("StrStatusHistoryDownload", t("Téléchargement de l'historique : %1 / %2",
                                   "Downloading the history: %1 / %2",
                                   "Historie wird heruntergeladen: %1 / %2",
                                   "Descargando el historial: %1 / %2")),
    ("StrStatusHistorySaved", t("Historique enregistré : %1", "History saved: %1", "Historie gespeichert: %1",
                                "Historial guardado: %1")),
    ("StrStatusHistoryExported", t("Historique exporté : %1", "History exported: %1", "Historie exportiert: %1",
                                   "Historial exportado: %1")),
    ("StrHistorySaveFailed", t("L'historique n'a pas pu être enregistré : %1", "The history could not be saved: %1",
                               "Die Historie konnte nicht gespeichert werden: %1",
                               "No se ha podido guardar el historial: %1")),
    ("StrStatusLinkLost", t("Liaison perdue avec le compresseur", "Link to the compressor lost",
                            "Verbindung zum Kompressor verloren", "Conexión con el compresor perdida")),
    ("StrStatusReconnecting", t("Compresseur %1 perdu : tentative de reconnexion %2 dans %3 s",
                                "Compressor %1 lost: reconnection attempt %2 in %3 s",
                                "Kompressor %1 verloren: Verbindungsversuch %2 in %3 s",
                                "Compresor %1 perdido: intento de reconexión %2 en %3 s")),
    ("StrHistoryLinkLost", t("Liaison perdue : historique incomplet, relancez l'envoi sur le compresseur",
                             "Link lost: the history is incomplete, start the upload again on the compressor",
                             "Verbindung verloren: Historie unvollständig, starten Sie die Übertragung am Kompressor neu",
                             "Conexión perdida: historial incompleto, vuelva a iniciar el envío en el compresor")),
    ("StrStatusSearchFailed", t("La recherche du compresseur a échoué", "The search for the compressor failed",
                                "Die Suche nach dem Kompressor ist fehlgeschlagen",
                                "La búsqueda del compresor ha fallado")),
    ("StrStatusSearchClosed", t("Recherche du compresseur interrompue", "Search for the compressor stopped",
                                "Suche nach dem Kompressor abgebrochen", "Búsqueda del compresor interrumpida")),
    # history page: tree columns, tooltips, export dialog
    ("StrHistoryColNumber", t("#", "#", "#", "#")),
    ("StrHistoryColTime", t("Temps (h)", "Time (h)", "Zeit (h)", "Tiempo (h)")),
    ("StrHistoryColAlarm", t("Alarme", "Alarm", "Alarm", "Alarma")),
    ("StrHistoryColMode", t("Mode", "Mode", "Modus", "Modo")),
    ("StrHistoryColAngle", t("Angle", "Angle", "Winkel", "Ángulo")),
    ("StrHistoryColSupport", t("Support", "Support", "Auflage", "Soporte")),
    ("StrHintHistoryRefresh", t("Relance le téléchargement de l'historique", "Downloads the history again",
                                "Lädt die Historie erneut herunter", "Vuelve a descargar el historial")),
    ("StrHintHistoryExport", t("Enregistre une copie de l'historique dans le dossier choisi",
                               "Saves a copy of the history in the chosen folder",
                               "Speichert eine Kopie der Historie im gewählten Ordner",
                               "Guarda una copia del historial en la carpeta elegida")),
    ("StrExportHistoryTitle", t("Exporter l'historique", "Export the history", "Historie exportieren",
                                "Exportar el historial")),
]

CONFIG_MESSAGES = [
    ("StrPleaseWait", t("Veuillez patienter, recherche en cours...", "Please wait, searching...",
                        "Bitte warten, Suche läuft...", "Espere, búsqueda en curso...")),
    ("StrNoBT", t(
        "Aucun adaptateur Bluetooth n'a été trouvé sur cet ordinateur. Le programme va s'arrêter.",
        "No Bluetooth adapter was found on this computer. The program will now close.",
        "Auf diesem Computer wurde kein Bluetooth-Adapter gefunden. Das Programm wird beendet.",
        "No se ha encontrado ningún adaptador Bluetooth en este ordenador. El programa se cerrará.")),
    ("StrChooseDevice", t("Plusieurs compresseurs ont été trouvés : double-cliquez sur le vôtre.",
                          "Several compressors were found: double-click yours.",
                          "Mehrere Kompressoren gefunden: Doppelklicken Sie auf Ihren.",
                          "Se han encontrado varios compresores: haga doble clic en el suyo.")),
    ("StrInvalidSerial", t("Le numéro de série de ce compresseur n'est pas valide.",
                           "This compressor's serial number is not valid.",
                           "Die Seriennummer dieses Kompressors ist ungültig.",
                           "El número de serie de este compresor no es válido.")),
    ("StrImpossibleDappaire", t(
        "Impossible d'appairer le compresseur. Vérifiez qu'il est allumé et à proximité.",
        "The compressor could not be paired. Check that it is switched on and nearby.",
        "Der Kompressor konnte nicht gekoppelt werden. Prüfen Sie, ob er eingeschaltet und in der Nähe ist.",
        "No se ha podido emparejar el compresor. Compruebe que está encendido y cerca.")),
    ("StrSelectDevice", t("Veuillez sélectionner un compresseur dans la liste.",
                          "Please select a compressor in the list.",
                          "Bitte wählen Sie einen Kompressor aus der Liste.",
                          "Seleccione un compresor de la lista.")),
    ("StrSearchFailed", t(
        "La recherche Bluetooth a échoué. Vérifiez que le Bluetooth est allumé, puis réessayez.",
        "The Bluetooth search failed. Check that Bluetooth is switched on, then try again.",
        "Die Bluetooth-Suche ist fehlgeschlagen. Prüfen Sie, ob Bluetooth eingeschaltet ist, und versuchen Sie es erneut.",
        "La búsqueda Bluetooth ha fallado. Compruebe que el Bluetooth está encendido y vuelva a intentarlo.")),
]

LOGIN_MESSAGES = [
    ("StrLoginError", t("Identifiant ou mot de passe incorrect.", "Incorrect login or password.",
                        "Benutzername oder Passwort falsch.", "Usuario o contraseña incorrectos.")),
    ("StrNoInternet", t(
        "Le serveur est injoignable et cet identifiant n'est pas connu sur ce poste : une première connexion en ligne est nécessaire.",
        "The server cannot be reached and this login is not known on this computer: a first online login is required.",
        "Der Server ist nicht erreichbar und dieser Benutzername ist auf diesem Rechner unbekannt: Eine erste Online-Anmeldung ist erforderlich.",
        "No se puede acceder al servidor y este usuario no se conoce en este equipo: es necesario un primer inicio de sesión en línea.")),
    ("StrNoBackOffice", t("Le fichier d'installation %1 n'indique pas le serveur (ProductionHost).",
                          "The installation file %1 does not name the server (ProductionHost).",
                          "Die Installationsdatei %1 nennt keinen Server (ProductionHost).",
                          "El archivo de instalación %1 no indica el servidor (ProductionHost).")),
    ("StrUpdateFailed", t("Le téléchargement de la mise à jour a échoué.", "The update could not be downloaded.",
                          "Das Update konnte nicht heruntergeladen werden.",
                          "No se ha podido descargar la actualización.")),
    ("StrRetainLogin", t("Mémoriser les identifiants", "Remember my credentials", "Anmeldedaten merken",
                         "Recordar mis credenciales")),
    ("StrUpdateChecking", t("Vérification des mises à jours", "Checking for updates", "Suche nach Updates",
                            "Buscando actualizaciones")),
    ("StrUpdateDownloading", t("Téléchargement en cours...", "Downloading...", "Download läuft...",
                               "Descarga en curso...")),
    ("StrUpdateAvailable", t("Une nouvelle version est disponible (%1, version actuelle %2).",
                             "A new version is available (%1, current version %2).",
                             "Eine neue Version ist verfügbar (%1, aktuelle Version %2).",
                             "Hay una nueva versión disponible (%1, versión actual %2).")),
    ("StrUpdateNow", t("&Mettre à jour maintenant", "&Update now", "&Jetzt aktualisieren", "&Actualizar ahora")),
    ("StrUpdateLater", t("Mettre à jour &ultérieurement", "Update &later", "&Später aktualisieren",
                         "Actualizar &más tarde")),
]

TITLE = ("FormTitleTitle", same("Brevion® Connect"))

# ---------------------------------------------------------------- windows
MAIN_LANGUAGE = [
    TITLE,
    # device header
    ("lblRefPump", t("REF", "REF", "REF", "REF")),
    ("lblSNPump", t("SN", "SN", "SN", "N.º S.")),
    ("lblRefMastress", t("REF", "REF", "REF", "REF")),
    ("lblSNMastress", t("SN", "SN", "SN", "N.º S.")),
    # section buttons
    ("btnMonitoring", t("MONITORING", "MONITORING", "ÜBERWACHUNG", "MONITORIZACIÓN")),
    ("btnHistoric", t("HISTORIQUE", "HISTORY", "VERLAUF", "HISTORIAL")),
    ("btnReport", t("RAPPORT", "REPORT", "BERICHT", "INFORME")),
    # monitoring page
    ("lblTitleMode", t("Mode", "Mode", "Modus", "Modo")),
    ("lblTitleAlarm", t("Alarme", "Alarm", "Alarm", "Alarma")),
    ("lblTitleRegulation", t("Régulation", "Regulation", "Regelung", "Regulación")),
    ("lblTitleComponents", t("Composants", "Components", "Komponenten", "Componentes")),
    ("lblTitleConsigne", t("Consigne", "Set point", "Sollwert", "Consigna")),
    ("lblTitleMesure", t("Mesure", "Measured", "Messwert", "Medida")),
    ("lblTitleAngle", t("Angle", "Angle", "Winkel", "Ángulo")),
    ("lblTitlePump", t("Pompe", "Pump", "Pumpe", "Bomba")),
    ("lblTitleDistributor", t("Distributeur", "Distributor", "Verteiler", "Distribuidor")),
    ("lblTitlePosition", t("Position", "Position", "Stellung", "Posición")),
    ("lblTitleCells", t("Cellules", "Cells", "Zellen", "Celdas")),
    ("pnlAlarmType", t("Aucune", "None", "Kein Alarm", "Ninguna")),
    # history pages
    ("lblWaitHistoric", t("Veuillez patienter, téléchargement de l'historique en cours",
                          "Please wait, downloading the history",
                          "Bitte warten, der Verlauf wird heruntergeladen",
                          "Espere, descargando el historial")),
    ("lblCaptionTotalTime", t("Durée totale de fonctionnement", "Total operating time", "Gesamtbetriebszeit",
                              "Tiempo total de funcionamiento")),
    ("lblCaptionSinceMaintenance", t("Durée depuis maintenance", "Time since maintenance", "Zeit seit Wartung",
                                     "Tiempo desde el mantenimiento")),
    ("lblCaptionSinceReset", t("Durée depuis reset", "Time since reset", "Zeit seit Reset",
                               "Tiempo desde el reinicio")),
    ("lblCaptionRefresh", t("Actualiser", "Refresh", "Aktualisieren", "Actualizar")),
    ("lblCaptionExport", t("Export", "Export", "Exportieren", "Exportar")),
    ("lblCaptionReset", t("Reset", "Reset", "Reset", "Reinicio")),
    # test pages
    ("lblTestWarning1", t("Test en cours : veuillez rester à proximité du produit",
                          "Test in progress: please stay close to the product",
                          "Test läuft: Bitte bleiben Sie in der Nähe des Geräts",
                          "Prueba en curso: permanezca cerca del producto")),
    ("lblCompressorConformity", t("Compresseur", "Compressor", "Kompressor", "Compresor")),
    ("lblSoftVersionTestConformity", t("Version logiciel", "Software version", "Softwareversion",
                                       "Versión del software")),
    ("lblCompParamVersionTestConformity", t("Paramètrage compresseur", "Compressor settings",
                                            "Kompressorparameter", "Parámetros del compresor")),
    ("lblDistributorTestConformity", t("Positionnement distributeur", "Distributor positioning",
                                       "Verteilerstellung", "Posicionamiento del distribuidor")),
    ("lblPumpTestConformity", t("Pompe", "Pump", "Pumpe", "Bomba")),
    ("lblLeakConformity", t("Fuite compresseur", "Compressor leak", "Kompressor-Dichtheit", "Fuga del compresor")),
    ("lblSupportConformity", t("Support", "Mattress", "Matratze", "Colchón")),
    ("lblMatComTestConformity", t("Liaison support", "Mattress link", "Matratzenverbindung", "Conexión del colchón")),
    ("lblMatParamVersionTestConformity", t("Paramètrage support", "Mattress settings", "Matratzenparameter",
                                           "Parámetros del colchón")),
    ("lblLeakSupportConformity", t("Fuite support", "Mattress leak", "Matratzen-Dichtheit", "Fuga del colchón")),
    # report page
    ("lblTitleInformations", t("Informations", "Details", "Angaben", "Datos")),
    ("lblTitleReportHistoric", t("Historique", "History", "Verlauf", "Historial")),
    ("lblTitleReportTest", t("Test", "Test", "Test", "Prueba")),
    ("lblName", t("* Lieu :", "* Place:", "* Ort:", "* Lugar:")),
    ("lblAdress", t("* Adresse :", "* Address:", "* Adresse:", "* Dirección:")),
    ("lblPhone", t("* Téléphone :", "* Telephone:", "* Telefon:", "* Teléfono:")),
    ("lblMail", t("* Mail :", "* E-mail:", "* E-Mail:", "* Correo:")),
    ("cxTextEditName", t("Lieu", "Place", "Ort", "Lugar")),
    ("cxTextEditAdress", t("Adresse", "Address", "Adresse", "Dirección")),
    ("cxTextEditCP", t("CP", "Postcode", "PLZ", "C.P.")),
    ("cxTextEditCity", t("Ville", "Town", "Ort", "Ciudad")),
    ("cxTextEditPhone", t("Téléphone", "Telephone", "Telefon", "Teléfono")),
    ("cxTextEditMail", t("Mail", "E-mail", "E-Mail", "Correo electrónico")),
]

MAIN_IMAGE = [
    ("ImageButtonStartTest", button_set("btn_start_test")),
    ("ImageButton2", button_set("btn_refresh")),
    ("ImgButtonHistoricExport", button_set("btn_export")),
    ("ImgButtonHistoricReset", button_set("btn_reset")),
    ("ImgBtnHistoricRefresh", button_set("btn_refresh")),
    ("ImgBtnTestRefresh", button_set("btn_refresh")),
    ("ImageButtonGenerate", button_set("btn_generate")),
    ("ImageButtonDownloadReport", button_set("btn_open_report")),
    ("imgMain", same("welcome.svg")),
    ("imgMonitoringWait", same("monitoring_wait.svg")),
    ("imgHistoric", same("historic.svg")),
    ("imgTestInstruction", same("test_instruction.svg")),
    ("imgCaption", same("caption.svg")),
    ("imgDynamicName", same("mode_dynamic.svg")),
    ("imgCareName", same("mode_care.svg")),
    ("imgStaticName", same("mode_static.svg")),
]

LOGIN_LANGUAGE = [
    TITLE,
    ("lblLogin", t("Identifiant :", "Login:", "Benutzername:", "Usuario:")),
    ("lblPassword", t("Mot de passe :", "Password:", "Passwort:", "Contraseña:")),
    ("cxTextEditLogin", t("Identifiant", "Login", "Benutzername", "Usuario")),
    ("cxTextEditPassword", t("Mot de passe", "Password", "Passwort", "Contraseña")),
    ("cxButtonAvailable", t("Se connecter", "Log in", "Anmelden", "Iniciar sesión")),
    ("cxButtonCancel", t("Quitter", "Quit", "Beenden", "Salir")),
]

CONFIG_LANGUAGE = [
    ("FormTitleTitle", t("Configuration", "Configuration", "Konfiguration", "Configuración")),
    ("lblWaitHistoric", t("Veuillez patienter, recherche en cours...", "Please wait, searching...",
                          "Bitte warten, Suche läuft...", "Espere, búsqueda en curso...")),
]

# ---------------------------------------------------------------- maintenance page
MAINTENANCE_LANGUAGE = [
    ("btnMaintenance", t("MAINTENANCE", "MAINTENANCE", "WARTUNG", "MANTENIMIENTO")),
    ("btnReadVersions", t("Lire les versions", "Read the versions", "Versionen lesen", "Leer las versiones")),
    ("lblParamKindCaption", t("Paramètres :", "Parameters:", "Parameter:", "Parámetros:")),
    ("btnParamOtherFile", t("Autre fichier...", "Other file...", "Andere Datei...", "Otro archivo...")),
    ("btnParamCompare", t("Comparer", "Compare", "Vergleichen", "Comparar")),
    ("btnParamWrite", t("Écrire dans le compresseur", "Write to the compressor", "In den Kompressor schreiben",
                        "Escribir en el compresor")),
    ("lblCounter1", t("Compteur 1", "Counter 1", "Zähler 1", "Contador 1")),
    ("lblCounter2", t("Compteur 2", "Counter 2", "Zähler 2", "Contador 2")),
    ("lblCounter3", t("Compteur 3", "Counter 3", "Zähler 3", "Contador 3")),
    ("lblCounter4", t("Compteur 4", "Counter 4", "Zähler 4", "Contador 4")),
    ("btnCountersRead", t("Lire les compteurs", "Read the counters", "Zähler lesen", "Leer los contadores")),
    ("btnCountersWrite", t("Écrire les compteurs", "Write the counters", "Zähler schreiben",
                           "Escribir los contadores")),
    ("lblFirmwareFileCaption", t("Fichier :", "File:", "Datei:", "Archivo:")),
    ("btnFirmwareOtherFile", t("Autre fichier...", "Other file...", "Andere Datei...", "Otro archivo...")),
    ("btnFirmwareSend", t("Envoyer le logiciel", "Send the firmware", "Firmware senden", "Enviar el firmware")),
    ("btnMaintenanceStop", t("Arrêter", "Stop", "Abbrechen", "Detener")),
]

LINK_LOST = t(
    "Liaison perdue avec le compresseur : l'opération a échoué. Reconnectez le compresseur et recommencez.",
    "Link to the compressor lost: the operation failed. Reconnect the compressor and start again.",
    "Verbindung zum Kompressor verloren: Der Vorgang ist fehlgeschlagen. Verbinden Sie den Kompressor erneut und beginnen Sie von vorn.",
    "Conexión con el compresor perdida: la operación ha fallado. Vuelva a conectar el compresor y empiece de nuevo.")

MAINTENANCE_MESSAGES = [
    ("StrStatusMaintenance", t("Maintenance du compresseur en cours", "Compressor maintenance in progress",
                               "Wartung des Kompressors läuft", "Mantenimiento del compresor en curso")),
    ("StrMaintTabVersions", t("Versions", "Versions", "Versionen", "Versiones")),
    ("StrMaintTabParameters", t("Paramètres", "Parameters", "Parameter", "Parámetros")),
    ("StrMaintTabCounters", t("Compteurs", "Counters", "Zähler", "Contadores")),
    ("StrMaintTabFirmware", t("Logiciel", "Firmware", "Firmware", "Firmware")),
    ("StrMaintColItem", t("Élément", "Item", "Element", "Elemento")),
    ("StrMaintColPump", t("Compresseur", "Compressor", "Kompressor", "Compresor")),
    ("StrMaintColNewest", t("Fichier le plus récent", "Newest file", "Neueste Datei", "Archivo más reciente")),
    ("StrMaintColState", t("État", "State", "Zustand", "Estado")),
    ("StrMaintColPosition", t("Position", "Position", "Position", "Posición")),
    ("StrMaintColName", t("Nom", "Name", "Name", "Nombre")),
    ("StrMaintColAddress", t("Adresse", "Address", "Adresse", "Dirección")),
    ("StrMaintColFile", t("Fichier", "File", "Datei", "Archivo")),
    ("StrMaintSoftware", t("Logiciel", "Software", "Software", "Software")),
    ("StrMaintCompressor", t("Paramètres compresseur", "Compressor parameters", "Kompressorparameter",
                             "Parámetros del compresor")),
    ("StrMaintMattress", t("Paramètres support %1", "Mattress parameters %1", "Matratzenparameter %1",
                           "Parámetros del colchón %1")),
    ("StrMaintCompressorKind", t("Compresseur", "Compressor", "Kompressor", "Compresor")),
    ("StrMaintUpToDate", t("À jour", "Up to date", "Aktuell", "Actualizado")),
    ("StrMaintNewer", t("Plus récent disponible", "Newer available", "Neuere verfügbar", "Más reciente disponible")),
    ("StrMaintNoFile", t("Aucun fichier", "No file", "Keine Datei", "Ningún archivo")),
    ("StrMaintUnknown", t("Version illisible", "Unreadable version", "Unlesbare Version", "Versión ilegible")),
    ("StrMaintMattressType", t("Type de support : %1", "Mattress type: %1", "Matratzentyp: %1",
                               "Tipo de colchón: %1")),
    ("StrMaintShowUnchanged", t("Afficher les paramètres inchangés", "Show unchanged parameters",
                                "Unveränderte Parameter anzeigen", "Mostrar los parámetros sin cambios")),
    ("StrMaintFolded", t("%1 paramètre(s) inchangé(s)", "%1 unchanged parameter(s)", "%1 unveränderte(r) Parameter",
                         "%1 parámetro(s) sin cambios")),
    ("StrMaintDiff", t("%1 paramètre(s) sur %2 diffèrent du fichier %3 (%4 inchangé(s) repliés).",
                       "%1 of %2 parameters differ from the file %3 (%4 unchanged folded).",
                       "%1 von %2 Parametern weichen von der Datei %3 ab (%4 unveränderte ausgeblendet).",
                       "%1 de %2 parámetros difieren del archivo %3 (%4 sin cambios plegados).")),
    ("StrMaintChooseParam", t("Choisir un fichier de paramètres", "Choose a parameter file", "Parameterdatei wählen",
                              "Elegir un archivo de parámetros")),
    ("StrMaintChooseFirmware", t("Choisir un fichier de logiciel", "Choose a firmware file", "Firmware-Datei wählen",
                                 "Elegir un archivo de firmware")),
    ("StrMaintGuide", t(
        "Mettez le compresseur en mode test : maintenez sa touche Test appuyée pendant 3 secondes (encore %1 s).",
        "Put the compressor in test mode: hold its Test key down for 3 seconds (%1 s left).",
        "Versetzen Sie den Kompressor in den Testmodus: Halten Sie seine Testtaste 3 Sekunden lang gedrückt (noch %1 s).",
        "Ponga el compresor en modo de prueba: mantenga pulsada su tecla Test durante 3 segundos (quedan %1 s).")),
    ("StrMaintProgress", t("%1 / %2 - encore %3 s", "%1 / %2 - %3 s left", "%1 / %2 - noch %3 s",
                           "%1 / %2 - quedan %3 s")),
    ("StrMaintFirmwareProgress", t("Trame %1 / %2, %3 / %4 octets - encore %5 s",
                                   "Frame %1 / %2, %3 / %4 bytes - %5 s left",
                                   "Frame %1 / %2, %3 / %4 Byte - noch %5 s",
                                   "Trama %1 / %2, %3 / %4 bytes - quedan %5 s")),
    ("StrMaintReading", t("Lecture en cours...", "Reading...", "Wird gelesen...", "Leyendo...")),
    ("StrMaintWriting", t("Écriture en cours...", "Writing...", "Wird geschrieben...", "Escribiendo...")),
    ("StrMaintReadBack", t("Relecture de chaque adresse...", "Reading every address back...",
                           "Jede Adresse wird zurückgelesen...", "Releyendo cada dirección...")),
    ("StrMaintNotConnected", t("Le compresseur n'est pas connecté.", "The compressor is not connected.",
                               "Der Kompressor ist nicht verbunden.", "El compresor no está conectado.")),
    ("StrMaintNoTestMode", t(
        "Le mode test n'a pas été détecté : refaites la manipulation, puis recommencez.",
        "Test mode was not detected: do the manipulation again, then start again.",
        "Der Testmodus wurde nicht erkannt: Wiederholen Sie den Handgriff und beginnen Sie von vorn.",
        "No se ha detectado el modo de prueba: repita la manipulación y vuelva a empezar.")),
    ("StrMaintLinkLost", LINK_LOST),
    ("StrMaintStopped", t("Opération arrêtée.", "Operation stopped.", "Vorgang abgebrochen.", "Operación detenida.")),
    ("StrMaintNoAnswer", t("Le compresseur ne répond pas.", "The compressor does not answer.",
                           "Der Kompressor antwortet nicht.", "El compresor no responde.")),
    ("StrMaintCancelled", t("Rien n'a été changé.", "Nothing was changed.", "Es wurde nichts geändert.",
                            "No se ha cambiado nada.")),
    ("StrMaintNotAllowed", t(
        "Modifier ce compresseur est réservé aux techniciens autorisés pour lui.",
        "Changing this compressor is reserved for the technicians authorised for it.",
        "Änderungen an diesem Kompressor sind den dafür zugelassenen Technikern vorbehalten.",
        "Modificar este compresor está reservado a los técnicos autorizados para él.")),
    ("StrMaintVersionsRead", t("Versions lues.", "Versions read.", "Versionen gelesen.", "Versiones leídas.")),
    ("StrMaintNoParamFile", t("Aucun fichier de paramètres : choisissez-en un.", "No parameter file: choose one.",
                              "Keine Parameterdatei: Wählen Sie eine aus.",
                              "Ningún archivo de parámetros: elija uno.")),
    ("StrMaintRefusedLine", t("Fichier refusé %1, ligne %2 : %3", "File refused %1, line %2: %3",
                              "Datei abgelehnt %1, Zeile %2: %3", "Archivo rechazado %1, línea %2: %3")),
    ("StrMaintRefusedFile", t("Fichier refusé %1 : %2", "File refused %1: %2", "Datei abgelehnt %1: %2",
                              "Archivo rechazado %1: %2")),
    ("StrMaintCompared", t("%1 paramètre(s) à changer sur %2.", "%1 of %2 parameters to change.",
                           "%1 von %2 Parametern zu ändern.", "%1 de %2 parámetros por cambiar.")),
    ("StrMaintNothingToWrite", t(
        "Le compresseur contient déjà les valeurs du fichier : rien n'a été écrit.",
        "The compressor already holds the file's values: nothing was written.",
        "Der Kompressor enthält bereits die Werte der Datei: Es wurde nichts geschrieben.",
        "El compresor ya contiene los valores del archivo: no se ha escrito nada.")),
    ("StrMaintConfirmParams", t(
        "Écrire %1 (version %2) dans le compresseur ? %3 paramètre(s) changeront :",
        "Write %1 (version %2) to the compressor? %3 parameter(s) will change:",
        "%1 (Version %2) in den Kompressor schreiben? %3 Parameter werden geändert:",
        "¿Escribir %1 (versión %2) en el compresor? Cambiarán %3 parámetro(s):")),
    ("StrMaintChangeRow", t("%1 (adresse %2) : %3 → %4", "%1 (address %2): %3 → %4", "%1 (Adresse %2): %3 → %4",
                            "%1 (dirección %2): %3 → %4")),
    ("StrMaintMore", t("... et %1 autre(s)", "... and %1 more", "... und %1 weitere", "... y %1 más")),
    ("StrMaintWriteFailed", t(
        "L'écriture a échoué au paramètre %1 (adresse %2) : le compresseur contient une table incomplète. Écrivez le fichier à nouveau.",
        "The write failed at parameter %1 (address %2): the compressor holds an incomplete table. Write the file again.",
        "Das Schreiben ist bei Parameter %1 (Adresse %2) fehlgeschlagen: Der Kompressor enthält eine unvollständige Tabelle. Schreiben Sie die Datei erneut.",
        "La escritura ha fallado en el parámetro %1 (dirección %2): el compresor contiene una tabla incompleta. Vuelva a escribir el archivo.")),
    ("StrMaintNotVerified", t(
        "Le fichier a été écrit mais la relecture a échoué : rien ne prouve que les valeurs sont retenues. Comparez à nouveau.",
        "The file was written but the read-back failed: nothing shows that the values stuck. Compare again.",
        "Die Datei wurde geschrieben, aber das Zurücklesen ist fehlgeschlagen: Nichts belegt, dass die Werte übernommen wurden. Vergleichen Sie erneut.",
        "El archivo se ha escrito pero la relectura ha fallado: nada demuestra que los valores se hayan conservado. Vuelva a comparar.")),
    ("StrMaintMismatch", t("Valeurs non retenues après l'écriture :", "Values that did not stick after the write:",
                           "Nach dem Schreiben nicht übernommene Werte:",
                           "Valores no conservados tras la escritura:")),
    ("StrMaintMismatchRow", t("%1 (adresse %2) : écrit %3, le compresseur contient %4",
                              "%1 (address %2): wrote %3, the compressor holds %4",
                              "%1 (Adresse %2): %3 geschrieben, der Kompressor enthält %4",
                              "%1 (dirección %2): escrito %3, el compresor contiene %4")),
    ("StrMaintParamsWritten", t(
        "%1 paramètres écrits et relus : toutes les valeurs sont retenues.",
        "%1 parameters written and read back: every value stuck.",
        "%1 Parameter geschrieben und zurückgelesen: Alle Werte wurden übernommen.",
        "%1 parámetros escritos y releídos: se han conservado todos los valores.")),
    ("StrMaintCountersRead", t("Compteurs lus.", "Counters read.", "Zähler gelesen.", "Contadores leídos.")),
    ("StrMaintConfirmCounters", t("Écrire ces compteurs dans le compresseur ?", "Write these counters to the compressor?",
                                  "Diese Zähler in den Kompressor schreiben?",
                                  "¿Escribir estos contadores en el compresor?")),
    ("StrMaintCounterChange", t("Compteur %1 : %2 → %3", "Counter %1: %2 → %3", "Zähler %1: %2 → %3",
                                "Contador %1: %2 → %3")),
    ("StrMaintCountersUnchanged", t("Aucun compteur modifié : rien n'a été écrit.",
                                    "No counter changed: nothing was written.",
                                    "Kein Zähler geändert: Es wurde nichts geschrieben.",
                                    "Ningún contador modificado: no se ha escrito nada.")),
    ("StrMaintCountersWritten", t("Compteurs écrits et relus.", "Counters written and read back.",
                                  "Zähler geschrieben und zurückgelesen.", "Contadores escritos y releídos.")),
    ("StrMaintNoFirmwareFile", t("Aucun fichier de logiciel : choisissez-en un.", "No firmware file: choose one.",
                                 "Keine Firmware-Datei: Wählen Sie eine aus.",
                                 "Ningún archivo de firmware: elija uno.")),
    ("StrMaintBadImage", t(
        "Fichier refusé %1 : ce n'est pas une image de logiciel entière (%2).",
        "File refused %1: not a whole firmware image (%2).",
        "Datei abgelehnt %1: kein vollständiges Firmware-Abbild (%2).",
        "Archivo rechazado %1: no es una imagen de firmware completa (%2).")),
    ("StrMaintConfirmFirmware", t(
        "Envoyer %1 (version %2, %3 trames) au compresseur ? Son logiciel actuel est %4.",
        "Send %1 (version %2, %3 frames) to the compressor? Its current software is %4.",
        "%1 (Version %2, %3 Frames) an den Kompressor senden? Seine aktuelle Software ist %4.",
        "¿Enviar %1 (versión %2, %3 tramas) al compresor? Su software actual es %4.")),
    ("StrMaintFirmwareRefused", t(
        "Trame %1 sur %2 refusée par le compresseur : il contient une image incomplète. Vérifiez que le fichier est destiné à ce compresseur, puis renvoyez-le.",
        "Frame %1 of %2 refused by the compressor: it holds an incomplete image. Check that the file is meant for this compressor, then send it again.",
        "Frame %1 von %2 vom Kompressor abgelehnt: Er enthält ein unvollständiges Abbild. Prüfen Sie, ob die Datei für diesen Kompressor bestimmt ist, und senden Sie sie erneut.",
        "Trama %1 de %2 rechazada por el compresor: contiene una imagen incompleta. Compruebe que el archivo es para este compresor y vuelva a enviarlo.")),
    ("StrMaintFirmwareLost", t(
        "Liaison perdue à la trame %1 sur %2 : le compresseur contient une image incomplète. Reconnectez le compresseur et renvoyez le fichier.",
        "Link lost at frame %1 of %2: the compressor holds an incomplete image. Reconnect the compressor and send the file again.",
        "Verbindung bei Frame %1 von %2 verloren: Der Kompressor enthält ein unvollständiges Abbild. Verbinden Sie den Kompressor erneut und senden Sie die Datei noch einmal.",
        "Conexión perdida en la trama %1 de %2: el compresor contiene una imagen incompleta. Vuelva a conectar el compresor y reenvíe el archivo.")),
    ("StrMaintFirmwareStopped", t(
        "Envoi arrêté avant la trame %1 sur %2 : le compresseur contient une image incomplète. Renvoyez le fichier.",
        "Sending stopped before frame %1 of %2: the compressor holds an incomplete image. Send the file again.",
        "Senden vor Frame %1 von %2 abgebrochen: Der Kompressor enthält ein unvollständiges Abbild. Senden Sie die Datei erneut.",
        "Envío detenido antes de la trama %1 de %2: el compresor contiene una imagen incompleta. Vuelva a enviar el archivo.")),
    ("StrMaintFirmwareNotChecked", t(
        "%1 trames acceptées, mais les versions n'ont pas pu être relues : lisez-les à nouveau.",
        "%1 frames accepted, but the versions could not be read again: read them again.",
        "%1 Frames angenommen, aber die Versionen konnten nicht erneut gelesen werden: Lesen Sie sie noch einmal.",
        "%1 tramas aceptadas, pero no se han podido volver a leer las versiones: léalas de nuevo.")),
    ("StrMaintFirmwareSent", t(
        "%1 trames acceptées. Le compresseur indique maintenant le logiciel %2 (fichier : %3).",
        "%1 frames accepted. The compressor now reports software %2 (file: %3).",
        "%1 Frames angenommen. Der Kompressor meldet jetzt Software %2 (Datei: %3).",
        "%1 tramas aceptadas. El compresor indica ahora el software %2 (archivo: %3).")),
]

MISC_MESSAGES = (
    ALARMS
    + [(f"StrMode{n}", text) for n, text in enumerate(MODES)]
    + [(f"StrType{n}", text) for n, text in enumerate(TYPES)]
    + [(f"StrRegul{n}", text) for n, text in enumerate(REGULATIONS)]
    + MATTRESS
    + REPORT
    # Texts that code outside the windows may show as well.
    + LOGIN_MESSAGES
    + MAIN_MESSAGES
    + CONFIG_MESSAGES
)

FILES = {
    "main.ini": [("LANGUAGE", MAIN_LANGUAGE + MAINTENANCE_LANGUAGE), ("IMAGE", MAIN_IMAGE),
                 ("MESSAGE", MAIN_MESSAGES + REPORT + MAINTENANCE_MESSAGES)],
    "login.ini": [("LANGUAGE", LOGIN_LANGUAGE), ("MESSAGE", LOGIN_MESSAGES)],
    "Configuration.ini": [("LANGUAGE", CONFIG_LANGUAGE), ("MESSAGE", CONFIG_MESSAGES)],
    "misc.ini": [("MESSAGE", MISC_MESSAGES)],
}

HEADER = {
    "fr": "Français",
    "gb": "English",
    "de": "Deutsch",
    "es": "Español",
}


def main():
    key_lines = [
        "# Every key the program looks up, one per line: file, section, key.",
        "# tests/ui/localisation checks that each stands in all four languages,",
        "# and that every picture an IMAGE entry names exists.",
        "# Written by resources/tools/make_lang.py; edit the texts there.",
    ]
    for name, sections in FILES.items():
        for section, rows in sections:
            seen = set()
            for key, texts in rows:
                if key.lower() in seen:
                    raise SystemExit(f"{name} [{section}] {key} twice")
                seen.add(key.lower())
                if texts["fr"] is not None:
                    key_lines.append(f"{name}\t{section}\t{key}")
    for code in LANGS:
        folder = ROOT / "lang" / code
        folder.mkdir(parents=True, exist_ok=True)
        for name, sections in FILES.items():
            lines = [f"; Brevion Connect - {HEADER[code]} - {name}"]
            for section, rows in sections:
                lines.append("")
                lines.append(f"[{section}]")
                for key, texts in rows:
                    value = texts[code]
                    if value is None and code == "fr":
                        continue
                    if not value or "\n" in value:
                        raise SystemExit(f"{code}/{name} {key}: bad text")
                    lines.append(f"{key}={value}")
            (folder / name).write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-8"))
    (ROOT / "lang" / "keys.txt").write_text("\n".join(key_lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
