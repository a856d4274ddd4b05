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
        "Test abgebrochen: Wählen Sie Überwachung oder Verlauf, um einen neuen zu starten.",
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
                                   "Verlauf wird heruntergeladen: %1 / %2",
                                   "Descargando el historial: %1 / %2")),
    ("StrStatusHistorySaved", t("Historique enregistré : %1", "History saved: %1", "Verlauf gespeichert: %1",
                                "Historial guardado: %1")),
    ("StrStatusHistoryExported", t("Historique exporté : %1", "History exported: %1", "Verlauf exportiert: %1",
                                   "Historial exportado: %1")),
    ("StrHistorySaveFailed", t("L'historique n'a pas pu être enregistré : %1", "The history could not be saved: %1",
                               "Der Verlauf konnte nicht gespeichert werden: %1",
                               "No se ha podido guardar el historial: %1")),
    ("StrStatusLinkLost", t("Liaison perdue avec le compresseur", "Link to the compressor lost",
                            "Verbindung zum Kompressor verloren", "Conexión con el compresor perdida")),
    ("StrStatusReconnecting", t("Compresseur %1 perdu : tentative de reconnexion %2 dans %3 s",
                                "Compressor %1 lost: reconnection attempt %2 in %3 s",
                                "Kompressor %1 verloren: Verbindungsversuch %2 in %3 s",
                                "Compresor %1 perdido: intento de reconexión %2 en %3 s")),
    ("StrHistoryLinkLost", t("Liaison perdue : historique incomplet, relancez l'envoi sur le compresseur",
                             "Link lost: the history is incomplete, start the upload again on the compressor",
                             "Verbindung verloren: Verlauf unvollständig, starten Sie die Übertragung am Kompressor neu",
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
    ("StrHistoryColSupport", t("Support", "Mattress", "Matratze", "Colchón")),
    ("StrHintHistoryRefresh", t("Relance le téléchargement de l'historique", "Downloads the history again",
                                "Lädt den Verlauf erneut herunter", "Vuelve a descargar el historial")),
    ("StrHintHistoryExport", t("Enregistre une copie de l'historique dans le dossier choisi",
                               "Saves a copy of the history in the chosen folder",
                               "Speichert eine Kopie des Verlaufs im gewählten Ordner",
                               "Guarda una copia del historial en la carpeta elegida")),
    ("StrExportHistoryTitle", t("Exporter l'historique", "Export the history", "Verlauf exportieren",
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
    ("StrNoHardwareModule", t(
        "Le module matériel de Brevion Connect (Bluetooth, ports série) ne peut pas être chargé : réinstallez le programme. Le programme va s'arrêter.",
        "The hardware module of Brevion Connect (Bluetooth, serial ports) cannot be loaded: reinstall the program. The program will now close.",
        "Das Hardware-Modul von Brevion Connect (Bluetooth, serielle Schnittstellen) kann nicht geladen werden: Installieren Sie das Programm neu. Das Programm wird beendet.",
        "No se puede cargar el módulo de hardware de Brevion Connect (Bluetooth, puertos serie): vuelva a instalar el programa. El programa se cerrará.")),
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
    ("StrUpdateChecking", t("Vérification des mises à jour", "Checking for updates", "Suche nach Updates",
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
    ("btnMonitoring", t("&MONITORING", "&MONITORING", "&ÜBERWACHUNG", "&MONITORIZACIÓN")),
    ("btnHistoric", t("&HISTORIQUE", "&HISTORY", "&VERLAUF", "&HISTORIAL")),
    ("btnReport", t("&RAPPORT", "&REPORT", "&BERICHT", "&INFORME")),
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
    ("cxButtonAvailable", t("&Se connecter", "&Log in", "&Anmelden", "&Iniciar sesión")),
    ("cxButtonCancel", t("&Quitter", "&Quit", "&Beenden", "Sa&lir")),
]

CONFIG_LANGUAGE = [
    ("FormTitleTitle", t("Configuration", "Configuration", "Konfiguration", "Configuración")),
    ("lblWaitHistoric", t("Veuillez patienter, recherche en cours...", "Please wait, searching...",
                          "Bitte warten, Suche läuft...", "Espere, búsqueda en curso...")),
]

# ---------------------------------------------------------------- maintenance page
MAINTENANCE_LANGUAGE = [
    ("btnMaintenance", t("MAI&NTENANCE", "MAI&NTENANCE", "&WARTUNG", "MA&NTENIMIENTO")),
    ("btnReadVersions", t("&Lire les versions", "Read the &versions", "Versionen &lesen", "&Leer las versiones")),
    ("lblParamKindCaption", t("Paramètres :", "Parameters:", "Parameter:", "Parámetros:")),
    ("btnParamOtherFile", t("A&utre fichier...", "&Other file...", "&Andere Datei...", "&Otro archivo...")),
    ("btnParamCompare", t("&Comparer", "&Compare", "Ver&gleichen", "&Comparar")),
    ("btnParamWrite", t("&Écrire dans le compresseur", "&Write to the compressor", "In den Kompressor &schreiben",
                        "&Escribir en el compresor")),
    ("lblCounter1", t("Compteur 1", "Counter 1", "Zähler 1", "Contador 1")),
    ("lblCounter2", t("Compteur 2", "Counter 2", "Zähler 2", "Contador 2")),
    ("lblCounter3", t("Compteur 3", "Counter 3", "Zähler 3", "Contador 3")),
    ("lblCounter4", t("Compteur 4", "Counter 4", "Zähler 4", "Contador 4")),
    ("btnCountersRead", t("&Lire les compteurs", "Read the &counters", "Zähler &lesen", "&Leer los contadores")),
    ("btnCountersWrite", t("&Écrire les compteurs", "&Write the counters", "Zähler &schreiben",
                           "&Escribir los contadores")),
    ("lblFirmwareFileCaption", t("Fichier :", "File:", "Datei:", "Archivo:")),
    ("btnFirmwareOtherFile", t("A&utre fichier...", "&Other file...", "&Andere Datei...", "&Otro archivo...")),
    ("btnFirmwareSend", t("En&voyer le logiciel", "&Send the firmware", "Firmware &senden", "En&viar el firmware")),
    ("btnMaintenanceStop", t("&Arrêter", "S&top", "Abb&rechen", "&Detener")),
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
    ("StrMaintUnrecordedFile", t(
        "Fichier refusé %1 : ce compte ne l'a pas téléchargé, ou il a changé depuis. Reconnectez-vous en ligne pour "
        "le télécharger à nouveau.",
        "File refused %1: this account did not download it, or it changed since. Log in online to download it again.",
        "Datei abgelehnt %1: dieses Konto hat sie nicht heruntergeladen, oder sie wurde seither geändert. Melden Sie "
        "sich online an, um sie erneut herunterzuladen.",
        "Archivo rechazado %1: esta cuenta no lo descargó, o ha cambiado desde entonces. Inicie sesión en línea para "
        "descargarlo de nuevo.")),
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

# ---------------------------------------------------------------- window on any screen, honest states, words
# (kept in one block of their own)
SCREEN_LANGUAGE = [
    ("btnReconnectNow", t("Reconnecter maintenant", "Reconnect now", "Jetzt neu verbinden", "Reconectar ahora")),
]

SCREEN_MESSAGES = [
    ("StrStatusLinkOpen", t("Compresseur %1 : liaison ouverte, pas encore de données",
                            "Compressor %1: link open, no data yet",
                            "Kompressor %1: Verbindung offen, noch keine Daten",
                            "Compresor %1: conexión abierta, aún sin datos")),
    ("StrStatusNoData", t("Compresseur %1 : liaison ouverte, aucune donnée reçue",
                          "Compressor %1: link open, no data received",
                          "Kompressor %1: Verbindung offen, keine Daten empfangen",
                          "Compresor %1: conexión abierta, no se reciben datos")),
    ("StrStatusTestLink", t("Compresseur %1 : liaison ouverte pour le test", "Compressor %1: link open for the test",
                            "Kompressor %1: Verbindung für den Test offen", "Compresor %1: conexión abierta para la prueba")),
    # maintenance page: which number each column compares, unnamed counters, firmware files
    ("StrMaintColPumpVersion", t("Version du compresseur", "Compressor version", "Version im Kompressor",
                                 "Versión del compresor")),
    ("StrMaintColFileVersion", t("Version du fichier", "File version", "Version der Datei",
                                 "Versión del archivo")),
    ("StrMaintCounterTip", t("Le compresseur ne nomme pas ce compteur : c'est l'adresse %1 de ses paramètres.",
                             "The compressor does not name this counter: it is address %1 of its parameters.",
                             "Der Kompressor benennt diesen Zähler nicht: Es ist Adresse %1 seiner Parameter.",
                             "El compresor no nombra este contador: es la dirección %1 de sus parámetros.")),
    ("StrMaintBadImageWhy", t("Fichier refusé %1 : ce n'est pas une image de logiciel entière.",
                              "File refused %1: not a whole firmware image.",
                              "Datei abgelehnt %1: kein vollständiges Firmware-Abbild.",
                              "Archivo rechazado %1: no es una imagen de firmware completa.")),
    ("StrMaintImageEmpty", t("le fichier est vide.", "the file is empty.", "die Datei ist leer.",
                             "el archivo está vacío.")),
    ("StrMaintImageMissing", t("le fichier est introuvable ou illisible.", "the file cannot be found or read.",
                               "die Datei ist nicht vorhanden oder nicht lesbar.",
                               "el archivo no se encuentra o no se puede leer.")),
    ("StrMaintImageBinary", t(
        "ligne %1 : ce n'est pas un fichier texte de chiffres hexadécimaux (un fichier chiffré ou d'un autre appareil ?).",
        "line %1: this is not a text file of hexadecimal digits (an encrypted file, or one for another device?).",
        "Zeile %1: Dies ist keine Textdatei aus Hexadezimalziffern (eine verschlüsselte Datei oder eine für ein anderes Gerät?).",
        "línea %1: no es un archivo de texto de cifras hexadecimales (¿un archivo cifrado o de otro aparato?).")),
    ("StrMaintImageBadChar", t("ligne %1, colonne %2 : « %3 » n'est pas un chiffre hexadécimal.",
                               "line %1, column %2: \"%3\" is not a hexadecimal digit.",
                               "Zeile %1, Spalte %2: „%3“ ist keine Hexadezimalziffer.",
                               "línea %1, columna %2: «%3» no es una cifra hexadecimal.")),
    ("StrMaintImageOdd", t("ligne %1 : le dernier octet n'a qu'un chiffre, le fichier est coupé.",
                           "line %1: the last byte has only one digit, the file is cut short.",
                           "Zeile %1: Das letzte Byte hat nur eine Ziffer, die Datei ist abgeschnitten.",
                           "línea %1: el último byte solo tiene una cifra, el archivo está cortado.")),
    ("StrMaintImageLines", t("ligne %1 : l'image doit tenir sur une seule ligne de chiffres hexadécimaux.",
                             "line %1: the image must stand on one line of hexadecimal digits.",
                             "Zeile %1: Das Abbild muss auf einer einzigen Zeile aus Hexadezimalziffern stehen.",
                             "línea %1: la imagen debe ocupar una sola línea de cifras hexadecimales.")),
    ("StrMaintImageTruncated", t("ligne %1 : la dernière trame est incomplète, le fichier est coupé.",
                                 "line %1: the last frame is incomplete, the file is cut short.",
                                 "Zeile %1: Der letzte Frame ist unvollständig, die Datei ist abgeschnitten.",
                                 "línea %1: la última trama está incompleta, el archivo está cortado.")),
]

# The domain's nouns, one word per language, and the stray synonyms that must
# not stand beside them in the window's texts (tests/ui/localisation checks
# main, login, Configuration and misc against it). Written to lang/<code>/glossary.ini.
GLOSSARY_TERMS = [
    ("compressor", t("compresseur", "compressor", "Kompressor", "compresor")),
    ("pump", t("pompe", "pump", "Pumpe", "bomba")),  # the air pump inside the compressor, a component
    ("mattress", t("support", "mattress", "Matratze", "colchón")),
    ("history", t("historique", "history", "Verlauf", "historial")),
    ("test", t("test", "test", "Test", "prueba")),
    ("report", t("rapport", "report", "Bericht", "informe")),
    ("update", t("mise à jour", "update", "Update", "actualización")),
]
GLOSSARY_AVOID = {
    "fr": [("matelas", "mattress"), ("essai", "test"), ("compte rendu", "report"), ("mises à jours", "update")],
    "gb": [("support", "mattress"), ("historic", "history"), ("trial", "test"), ("reporting", "report")],
    "de": [("Auflage", "mattress"), ("Unterlage", "mattress"), ("Historie", "history"), ("Prüfung", "test"),
           ("Report", "report")],
    "es": [("soporte", "mattress"), ("histórico", "history"), ("ensayo", "test"), ("reporte", "report")],
}


def write_glossary(code, folder):
    lines = [f"; Brevion Connect - {HEADER[code]} - glossary.ini",
             "; The word for each of the domain's nouns, and the words that must not stand for them.",
             "", "[TERMS]"]
    lines += [f"{key}={texts[code]}" for key, texts in GLOSSARY_TERMS]
    lines += ["", "[AVOID]"]
    terms = {key for key, _ in GLOSSARY_TERMS}
    for word, term in GLOSSARY_AVOID[code]:
        if term not in terms:
            raise SystemExit(f"glossary {code}: {word} stands for an unknown term {term}")
        lines.append(f"{word}={term}")
    (folder / "glossary.ini").write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-8"))


# The visit sheet in PDF (made from the service record).
VISIT_SHEET = [
    ("StrSheetTitle", t("Fiche d'intervention", "Service visit sheet", "Serviceeinsatzblatt", "Hoja de intervención")),
    ("StrSheetPump", t("Compresseur", "Pump", "Pumpe", "Bomba")),
    ("StrSheetMattress", t("Support", "Mattress", "Matratze", "Colchón")),
    ("StrSheetSerial", t("N° de série", "Serial number", "Seriennummer", "N.º de serie")),
    ("StrSheetReference", t("Référence", "Reference", "Referenz", "Referencia")),
    ("StrSheetMattressType", t("Type", "Type", "Typ", "Tipo")),
    ("StrSheetTechnician", t("Technicien", "Technician", "Techniker", "Técnico")),
    ("StrSheetDate", t("Date", "Date", "Datum", "Fecha")),
    ("StrSheetVersions", t("Versions lues", "Versions read", "Gelesene Versionen", "Versiones leídas")),
    ("StrSheetSoftware", t("Logiciel", "Software", "Software", "Software")),
    ("StrSheetCompressorParams", t("Paramètres du compresseur", "Pump parameters", "Pumpenparameter",
                                   "Parámetros de la bomba")),
    ("StrSheetMattressParams", t("Paramètres du support", "Mattress parameters", "Matratzenparameter",
                                 "Parámetros del colchón")),
    ("StrSheetNoVersions", t("Versions non lues pendant cette intervention.", "Versions not read during this visit.",
                             "Bei diesem Einsatz wurden keine Versionen gelesen.",
                             "No se leyeron las versiones durante esta intervención.")),
    ("StrSheetTest", t("Test de conformité du %1", "Conformity test of %1", "Konformitätsprüfung vom %1",
                       "Prueba de conformidad del %1")),
    ("StrSheetTestTitle", t("Test de conformité", "Conformity test", "Konformitätsprüfung", "Prueba de conformidad")),
    ("StrSheetNoTest", t("Aucun test pendant cette intervention.", "No test during this visit.",
                         "Bei diesem Einsatz wurde nicht geprüft.", "Ninguna prueba durante esta intervención.")),
    ("StrSheetCheck", t("Contrôle", "Check", "Kontrolle", "Control")),
    ("StrSheetValue", t("Valeur mesurée", "Measured value", "Messwert", "Valor medido")),
    ("StrSheetLimit", t("Limite", "Limit", "Grenzwert", "Límite")),
    ("StrSheetVerdict", t("Verdict", "Verdict", "Ergebnis", "Veredicto")),
    ("StrSheetConform", t("Conforme", "Conform", "Konform", "Conforme")),
    ("StrSheetNotConform", t("Non conforme", "Not conform", "Nicht konform", "No conforme")),
    ("StrSheetTestVerdict", t("Verdict du test : %1", "Test verdict: %1", "Ergebnis des Tests: %1",
                              "Veredicto de la prueba: %1")),
    ("StrSheetCheckSoftware", t("Version du logiciel", "Software version", "Softwareversion",
                                "Versión del software")),
    ("StrSheetCheckCompressorParams", t("Version des paramètres du compresseur", "Pump parameter version",
                                        "Version der Pumpenparameter", "Versión de los parámetros de la bomba")),
    ("StrSheetCheckMattressCom", t("Erreurs de communication avec le support", "Mattress communication errors",
                                   "Kommunikationsfehler mit der Matratze", "Errores de comunicación con el colchón")),
    ("StrSheetCheckMattressParams", t("Version des paramètres du support", "Mattress parameter version",
                                      "Version der Matratzenparameter", "Versión de los parámetros del colchón")),
    ("StrSheetCheckDistributor", t("Cycle du distributeur", "Distributor cycle", "Verteilerzyklus",
                                   "Ciclo del distribuidor")),
    ("StrSheetCheckPump", t("Montée en pression", "Pressure rise", "Druckanstieg", "Subida de presión")),
    ("StrSheetCheckInflate", t("Durée de gonflage", "Inflation time", "Befüllungsdauer", "Tiempo de inflado")),
    ("StrSheetCheckLeak", t("Fuite", "Leak", "Leckage", "Fuga")),
    ("StrSheetCheckDeflate", t("Dégonflage", "Deflation", "Entleerung", "Desinflado")),
    ("StrSheetAlarms", t("Alarmes de l'historique du %1 au %2", "History alarms from %1 to %2",
                         "Alarme des Verlaufs vom %1 bis %2", "Alarmas del historial del %1 al %2")),
    ("StrSheetAlarmsUntil", t("Alarmes de l'historique jusqu'au %1", "History alarms until %1",
                              "Alarme des Verlaufs bis %1", "Alarmas del historial hasta el %1")),
    ("StrSheetNoHistory", t("Historique non téléchargé pendant cette intervention.",
                            "History not downloaded during this visit.",
                            "Bei diesem Einsatz wurde kein Verlauf heruntergeladen.",
                            "No se descargó el historial durante esta intervención.")),
    ("StrSheetNoAlarm", t("Aucune alarme dans la période.", "No alarm in the period.", "Kein Alarm im Zeitraum.",
                          "Ninguna alarma en el periodo.")),
    ("StrSheetAlarm", t("Alarme", "Alarm", "Alarm", "Alarma")),
    ("StrSheetCount", t("Nombre", "Count", "Anzahl", "Número")),
    ("StrSheetLast", t("Dernière", "Last", "Letzter", "Última")),
    ("StrSheetMaintenance", t("Maintenance effectuée", "Maintenance done", "Durchgeführte Wartung",
                              "Mantenimiento realizado")),
    ("StrSheetNoMaintenance", t("Aucune opération de maintenance.", "No maintenance operation.",
                                "Keine Wartungsarbeit.", "Ninguna operación de mantenimiento.")),
    ("StrSheetOperation", t("Opération", "Operation", "Vorgang", "Operación")),
    ("StrSheetFile", t("Fichier", "File", "Datei", "Archivo")),
    ("StrSheetVersion", t("Version", "Version", "Version", "Versión")),
    ("StrSheetOpFirmware", t("Logiciel du compresseur", "Pump software", "Pumpensoftware", "Software de la bomba")),
    ("StrSheetOpCompressorParams", t("Paramètres du compresseur", "Pump parameters", "Pumpenparameter",
                                     "Parámetros de la bomba")),
    ("StrSheetOpMattressParams", t("Paramètres du support", "Mattress parameters", "Matratzenparameter",
                                   "Parámetros del colchón")),
    ("StrSheetOpCounter", t("Compteur utilisateur réglé", "User counter set", "Benutzerzähler gesetzt",
                            "Contador de usuario ajustado")),
    ("StrSheetOpParams", t("Écriture de paramètres", "Parameters written", "Parameter geschrieben",
                           "Parámetros escritos")),
    ("StrSheetSignTechnician", t("Signature du technicien", "Technician's signature", "Unterschrift des Technikers",
                                 "Firma del técnico")),
    ("StrSheetSignCustomer", t("Signature du client", "Customer's signature", "Unterschrift des Kunden",
                               "Firma del cliente")),
    ("StrSheetMade", t("Établie le %1 par Brevion® Connect", "Made on %1 by Brevion® Connect",
                       "Erstellt am %1 von Brevion® Connect", "Emitida el %1 por Brevion® Connect")),
    ("StrSheetUnknown", t("inconnu", "unknown", "unbekannt", "desconocido")),
]

# ---------------------------------------------------------------- keyboard, waits, verdicts
# The texts of the keyboard path, the stop buttons of the waits, the test
# summary, the confirmations before a write and the report page's outcome.
# Kept in one block so that it merges cleanly with other additions.
KEYBOARD_MESSAGES = [
    # test summary: checks, values, limits in words
    ("StrCheckSoftware", t("Version du logiciel", "Software version", "Softwareversion", "Versión del software")),
    ("StrCheckCompressorSettings", t("Paramétrage du compresseur", "Compressor settings", "Kompressorparameter",
                                     "Parámetros del compresor")),
    ("StrCheckMattressLink", t("Liaison avec le support", "Link with the mattress", "Verbindung zur Matratze",
                               "Conexión con el colchón")),
    ("StrCheckMattressSettings", t("Paramétrage du support", "Mattress settings", "Matratzenparameter",
                                   "Parámetros del colchón")),
    ("StrCheckDistributor", t("Cycle du distributeur", "Distributor cycle", "Verteilerzyklus",
                              "Ciclo del distribuidor")),
    ("StrCheckPump", t("Montée en pression de la pompe", "Pressure rise of the pump", "Druckanstieg der Pumpe",
                       "Subida de presión de la bomba")),
    ("StrCheckInflate", t("Durée du gonflage", "Inflation time", "Befüllungsdauer", "Duración del inflado")),
    ("StrCheckLeak", t("Perte de pression (fuite)", "Pressure loss (leak)", "Druckverlust (Undichtheit)",
                       "Pérdida de presión (fuga)")),
    ("StrCheckDeflate", t("Baisse de pression au dégonflage", "Pressure drop when deflating",
                          "Druckabfall beim Entleeren", "Bajada de presión al desinflar")),
    ("StrCheckRunning", t("contrôle en cours…", "check running…", "Kontrolle läuft…", "control en curso…")),
    ("StrSumAtMost", t("au plus %1", "at most %1", "höchstens %1", "como máximo %1")),
    ("StrSumAtLeast", t("au moins %1", "at least %1", "mindestens %1", "como mínimo %1")),
    ("StrSumBetween", t("entre %1 et %2", "between %1 and %2", "zwischen %1 und %2", "entre %1 y %2")),
    ("StrSumVersionRead", t("version %1 lue", "version %1 read", "Version %1 gelesen", "versión %1 leída")),
    ("StrSumAccepted", t("acceptées : %1", "accepted: %1", "zulässig: %1", "aceptadas: %1")),
    ("StrSumNoVersionAccepted", t("aucune version connue pour ce support", "no known version for this mattress",
                                  "keine bekannte Version für diese Matratze",
                                  "ninguna versión conocida para este colchón")),
    ("StrSumMattressType", t("support de type %1", "mattress of type %1", "Matratze vom Typ %1",
                             "colchón de tipo %1")),
    ("StrSumErrors", t("%1 erreurs de liaison", "%1 link errors", "%1 Verbindungsfehler", "%1 errores de conexión")),
    ("StrSumColCheck", t("Contrôle", "Check", "Kontrolle", "Control")),
    ("StrSumColValue", t("Mesure", "Measured", "Messwert", "Medida")),
    ("StrSumColLimit", t("Limite", "Limit", "Grenzwert", "Límite")),
    ("StrSumColVerdict", t("Verdict", "Verdict", "Ergebnis", "Resultado")),
    ("StrSumPass", t("Conforme", "Compliant", "Konform", "Conforme")),
    ("StrSumFail", t("✗ Non conforme", "✗ Not compliant", "✗ Nicht konform", "✗ No conforme")),
    ("StrSumNotRun", t("non réalisé", "not run", "nicht durchgeführt", "no realizado")),
    ("StrSumAllPass", t("Test terminé : le produit est conforme.", "Test finished: the product is compliant.",
                        "Test beendet: Das Produkt ist konform.", "Prueba terminada: el producto es conforme.")),
    ("StrSumSomeFail", t(
        "Test terminé : le produit n'est pas conforme (%1 contrôle(s) en échec, en tête de liste).",
        "Test finished: the product is not compliant (%1 failed check(s), listed first).",
        "Test beendet: Das Produkt ist nicht konform (%1 fehlgeschlagene Kontrolle(n), oben aufgeführt).",
        "Prueba terminada: el producto no es conforme (%1 control(es) fallido(s), al principio de la lista).")),
    ("StrTestToReport", t("&Continuer vers le rapport", "&Continue to the report", "&Zum Bericht",
                          "&Continuar al informe")),
    # stopping the test
    ("StrTestStopButton", t("&Arrêter le test", "&Stop the test", "Test &abbrechen", "&Detener la prueba")),
    ("StrTestStopTip", t("Arrête le test : le compresseur est éteint et quitte le mode test (Échap)",
                         "Stops the test: the compressor is switched off and leaves test mode (Esc)",
                         "Bricht den Test ab: Der Kompressor wird ausgeschaltet und verlässt den Testmodus (Esc)",
                         "Detiene la prueba: el compresor se apaga y sale del modo de prueba (Esc)")),
    ("StrTestStopQuestion", t(
        "Arrêter le test ? Le compresseur est éteint et quitte le mode test ; aucun résultat n'est enregistré.",
        "Stop the test? The compressor is switched off and leaves test mode; no result is saved.",
        "Test abbrechen? Der Kompressor wird ausgeschaltet und verlässt den Testmodus; es wird kein Ergebnis "
        "gespeichert.",
        "¿Detener la prueba? El compresor se apaga y sale del modo de prueba; no se guarda ningún resultado.")),
    ("StrTestStopAction", t("Arrêter le test", "Stop the test", "Test abbrechen", "Detener la prueba")),
    ("StrTestContinue", t("Continuer le test", "Continue the test", "Test fortsetzen", "Continuar la prueba")),
    ("StrTestStopped", t(
        "Test arrêté : le compresseur a quitté le mode test, aucun résultat n'est enregistré.",
        "Test stopped: the compressor has left test mode, no result is saved.",
        "Test abgebrochen: Der Kompressor hat den Testmodus verlassen, es wird kein Ergebnis gespeichert.",
        "Prueba detenida: el compresor ha salido del modo de prueba, no se guarda ningún resultado.")),
    ("StrTestElapsed", t("test en cours depuis %1", "test running for %1", "Test läuft seit %1",
                         "prueba en curso desde hace %1")),
    ("StrStatusTestStopped", t("Test arrêté par le technicien : aucun résultat enregistré",
                               "Test stopped by the technician: no result saved",
                               "Test vom Techniker abgebrochen: kein Ergebnis gespeichert",
                               "Prueba detenida por el técnico: ningún resultado guardado")),
    # stopping the history upload
    ("StrHistoryStopButton", t("&Arrêter le téléchargement", "&Stop the upload", "Herunterladen &abbrechen",
                               "&Detener la descarga")),
    ("StrHistoryStopTip", t("Abandonne le téléchargement : rien n'est enregistré (Échap)",
                            "Gives up the upload: nothing is saved (Esc)",
                            "Bricht das Herunterladen ab: Es wird nichts gespeichert (Esc)",
                            "Abandona la descarga: no se guarda nada (Esc)")),
    ("StrStatusHistoryElapsed", t("Téléchargement de l'historique : %1 / %2 (depuis %3 s)",
                                  "Downloading the history: %1 / %2 (for %3 s)",
                                  "Verlauf wird heruntergeladen: %1 / %2 (seit %3 s)",
                                  "Descargando el historial: %1 / %2 (desde hace %3 s)")),
    ("StrStatusHistoryStopped", t("Téléchargement de l'historique arrêté : rien n'est enregistré",
                                  "History download stopped: nothing saved",
                                  "Herunterladen des Verlaufs abgebrochen: nichts gespeichert",
                                  "Descarga del historial detenida: no se ha guardado nada")),
    # the pump search
    ("StrSearchAgain", t("&Rechercher à nouveau le compresseur", "&Search for the compressor again",
                         "&Erneut nach dem Kompressor suchen", "&Buscar de nuevo el compresor")),
    # confirmations before a write to the pump
    ("StrCancel", t("Annuler", "Cancel", "Abbrechen", "Cancelar")),
    ("StrActWriteParams", t("Écrire %1 paramètres", "Write %1 parameters", "%1 Parameter schreiben",
                            "Escribir %1 parámetros")),
    ("StrActWriteCounters", t("Écrire %1 compteurs", "Write %1 counters", "%1 Zähler schreiben",
                              "Escribir %1 contadores")),
    ("StrActSendFirmware", t("Envoyer le logiciel", "Send the firmware", "Firmware senden", "Enviar el firmware")),
    # report page outcome
    ("StrReportDone", t(
        "Rapport créé. Il est sur le serveur à l'adresse %1 : « Ouvrir le rapport » l'affiche.",
        "Report created. It is on the server at %1: \"Open the report\" shows it.",
        "Bericht erstellt. Er liegt auf dem Server unter %1: „Bericht öffnen“ zeigt ihn an.",
        "Informe creado. Está en el servidor en %1: «Abrir el informe» lo muestra.")),
    ("StrReportQueuedInfo", t(
        "Demande de rapport enregistrée sur ce poste (%1). L'instance d'envoi de Brevion Connect, qui tourne en "
        "arrière-plan, l'enverra dès que le serveur répondra ; le rapport n'est pas encore disponible.",
        "Report request saved on this computer (%1). The Brevion Connect sending instance, which runs in the "
        "background, will send it as soon as the server answers; the report is not available yet.",
        "Berichtsanforderung auf diesem Rechner gespeichert (%1). Die im Hintergrund laufende Sendeinstanz von "
        "Brevion Connect sendet sie, sobald der Server antwortet; der Bericht ist noch nicht verfügbar.",
        "Solicitud de informe guardada en este equipo (%1). La instancia de envío de Brevion Connect, que funciona "
        "en segundo plano, la enviará en cuanto el servidor responda; el informe aún no está disponible.")),
    ("StrReportNotQueued", t(
        "La demande de rapport n'a pas pu être enregistrée : elle n'est pas envoyée.",
        "The report request could not be saved: it will not be sent.",
        "Die Berichtsanforderung konnte nicht gespeichert werden: Sie wird nicht gesendet.",
        "No se ha podido guardar la solicitud de informe: no se enviará.")),
    ("StrBadMail", t("L'adresse e-mail « %1 » n'est pas valide (forme attendue : nom@domaine.fr).",
                     "The e-mail address \"%1\" is not valid (expected form: name@domain.com).",
                     "Die E-Mail-Adresse „%1“ ist ungültig (erwartete Form: name@domain.de).",
                     "La dirección de correo «%1» no es válida (forma esperada: nombre@dominio.es).")),
    ("StrBadPhone", t(
        "Le numéro de téléphone « %1 » n'est pas valide : au moins 6 chiffres ; seuls les espaces et + . - ( ) "
        "sont admis en plus.",
        "The telephone number \"%1\" is not valid: at least 6 digits; only spaces and + . - ( ) are allowed "
        "besides.",
        "Die Telefonnummer „%1“ ist ungültig: mindestens 6 Ziffern; außerdem sind nur Leerzeichen und + . - ( ) "
        "erlaubt.",
        "El número de teléfono «%1» no es válido: al menos 6 cifras; además solo se admiten espacios y + . - ( ).")),
    ("StrReportWaiting", t("Demande du rapport au serveur — depuis %1 s", "Requesting the report from the server — for %1 s",
                           "Bericht wird beim Server angefordert — seit %1 s",
                           "Solicitando el informe al servidor — desde hace %1 s")),
    ("StrReportStop", t("&Arrêter la demande", "&Stop the request", "Anforderung &abbrechen", "&Detener la solicitud")),
    ("StrReportStopped", t(
        "Demande du rapport arrêtée : rien n'est mis en attente, vous pouvez la refaire.",
        "Report request stopped: nothing is queued, you can make it again.",
        "Berichtsanforderung abgebrochen: Nichts wurde zurückgestellt, Sie können sie erneut stellen.",
        "Solicitud del informe detenida: no se ha puesto nada en espera, puede repetirla.")),
    # login wait
    ("StrLoginWaiting", t("%1 — depuis %2 s", "%1 — for %2 s", "%1 — seit %2 s", "%1 — desde hace %2 s")),
    ("StrLoginCancel", t("&Annuler", "&Cancel", "Abbre&chen", "&Cancelar")),
    ("StrLoginConnecting", t("Connexion au serveur", "Connecting to the server", "Verbindung zum Server",
                             "Conexión con el servidor")),
    ("StrLoginCancelled", t("Connexion abandonnée par le technicien : %1", "Login given up by the technician: %1",
                            "Anmeldung vom Techniker abgebrochen: %1", "Inicio de sesión abandonado por el técnico: %1")),
    ("StrLoginCancelledWhat", t("le serveur n'avait pas répondu après %1 s", "the server had not answered after %1 s",
                                "der Server hatte nach %1 s nicht geantwortet",
                                "el servidor no había respondido tras %1 s")),
    # F1: a short help per page
    ("StrHelpTitle", t("Aide", "Help", "Hilfe", "Ayuda")),
    ("StrHelpKeys", t(
        "Clavier : Tab et Maj+Tab passent d'une commande à l'autre, Alt + la lettre soulignée active un bouton, "
        "Entrée lance l'action principale de la page, Échap arrête l'opération en cours.",
        "Keyboard: Tab and Shift+Tab move from control to control, Alt + the underlined letter presses a button, "
        "Enter runs the page's main action, Esc stops the running operation.",
        "Tastatur: Tab und Umschalt+Tab wechseln zwischen den Bedienelementen, Alt + unterstrichener Buchstabe "
        "betätigt eine Schaltfläche, Eingabe startet die Hauptaktion der Seite, Esc bricht den laufenden Vorgang ab.",
        "Teclado: Tab y Mayús+Tab pasan de un control a otro, Alt + la letra subrayada pulsa un botón, Intro lanza "
        "la acción principal de la página, Esc detiene la operación en curso.")),
    ("StrHelpWelcome", t(
        "Bienvenue : allumez le compresseur et activez son Bluetooth. Si la recherche a été interrompue, "
        "« Rechercher à nouveau » (Entrée) la relance.",
        "Welcome: switch the compressor on and turn its Bluetooth on. If the search was interrupted, "
        "\"Search again\" (Enter) starts it again.",
        "Willkommen: Schalten Sie den Kompressor und sein Bluetooth ein. Wurde die Suche unterbrochen, startet "
        "„Erneut suchen“ (Eingabe) sie neu.",
        "Bienvenida: encienda el compresor y active su Bluetooth. Si la búsqueda se interrumpió, «Buscar de nuevo» "
        "(Intro) la vuelve a lanzar.")),
    ("StrHelpMonitoring", t(
        "Monitoring : l'état du compresseur en direct (mode, alarme, pressions, composants). Les valeurs grisées "
        "ne sont plus à jour.",
        "Monitoring: the compressor's live state (mode, alarm, pressures, components). Greyed values are no longer "
        "current.",
        "Überwachung: der aktuelle Zustand des Kompressors (Modus, Alarm, Drücke, Komponenten). Grau dargestellte "
        "Werte sind nicht mehr aktuell.",
        "Monitorización: el estado del compresor en directo (modo, alarma, presiones, componentes). Los valores en "
        "gris ya no están actualizados.")),
    ("StrHelpHistory", t(
        "Historique : lancez l'envoi de l'historique sur le compresseur ; la progression s'affiche ici. "
        "Échap ou « Arrêter le téléchargement » l'abandonne sans rien enregistrer.",
        "History: start sending the history on the compressor; the progress shows here. Esc or \"Stop the "
        "upload\" gives it up without saving anything.",
        "Verlauf: Starten Sie das Senden des Verlaufs am Kompressor; der Fortschritt erscheint hier. Esc oder "
        "„Herunterladen abbrechen“ bricht ab, ohne etwas zu speichern.",
        "Historial: inicie el envío del historial en el compresor; el progreso se muestra aquí. Esc o «Detener la "
        "descarga» lo abandona sin guardar nada.")),
    ("StrHistoryResultHelp", t(
        "Historique reçu : les événements du compresseur, du plus récent au plus ancien. « Actualiser » en "
        "télécharge un nouveau, « Export » en enregistre une copie.",
        "History received: the compressor's events, newest first. \"Refresh\" downloads a new one, \"Export\" "
        "saves a copy.",
        "Verlauf empfangen: die Ereignisse des Kompressors, die neuesten zuerst. „Aktualisieren“ lädt einen neuen "
        "herunter, „Exportieren“ speichert eine Kopie.",
        "Historial recibido: los eventos del compresor, del más reciente al más antiguo. «Actualizar» descarga uno "
        "nuevo, «Exportar» guarda una copia.")),
    ("StrHelpTest", t(
        "Test : mettez le compresseur en mode test comme le montre l'image, puis lancez le test (Entrée). "
        "Restez près du produit pendant le test ; Échap l'arrête.",
        "Test: put the compressor in test mode as the picture shows, then start the test (Enter). Stay near the "
        "product during the test; Esc stops it.",
        "Test: Versetzen Sie den Kompressor wie abgebildet in den Testmodus und starten Sie dann den Test "
        "(Eingabe). Bleiben Sie während des Tests in der Nähe des Geräts; Esc bricht ihn ab.",
        "Prueba: ponga el compresor en modo de prueba como muestra la imagen y lance la prueba (Intro). "
        "Permanezca cerca del producto durante la prueba; Esc la detiene.")),
    ("StrHelpTestResult", t(
        "Résultat du test : chaque contrôle avec sa mesure, sa limite et son verdict, les contrôles en échec en "
        "tête. « Continuer vers le rapport » (Entrée) mène au rapport.",
        "Test result: each check with its measurement, its limit and its verdict, failed checks first. "
        "\"Continue to the report\" (Enter) leads to the report.",
        "Testergebnis: jede Kontrolle mit Messwert, Grenzwert und Ergebnis, fehlgeschlagene Kontrollen zuerst. "
        "„Zum Bericht“ (Eingabe) führt zum Bericht.",
        "Resultado de la prueba: cada control con su medida, su límite y su resultado, los fallidos primero. "
        "«Continuar al informe» (Intro) lleva al informe.")),
    ("StrHelpReport", t(
        "Rapport : remplissez les champs marqués *, puis demandez le rapport (Entrée ou Alt+G). Sans connexion, "
        "la demande est enregistrée et envoyée plus tard par l'instance d'envoi en arrière-plan.",
        "Report: fill in the fields marked *, then request the report (Enter or Alt+G). Without a connection the "
        "request is saved and sent later by the background sending instance.",
        "Bericht: Füllen Sie die mit * markierten Felder aus und fordern Sie dann den Bericht an (Eingabe oder "
        "Alt+G). Ohne Verbindung wird die Anforderung gespeichert und später von der Sendeinstanz im Hintergrund "
        "gesendet.",
        "Informe: rellene los campos marcados con * y solicite el informe (Intro o Alt+G). Sin conexión, la "
        "solicitud se guarda y la envía más tarde la instancia de envío en segundo plano.")),
    ("StrHelpMaintenance", t(
        "Maintenance : lisez les versions, comparez et écrivez les paramètres, les compteurs ou le logiciel. "
        "Chaque écriture est confirmée d'abord ; Échap ou « Arrêter » interrompt l'opération.",
        "Maintenance: read the versions, compare and write the parameters, the counters or the firmware. Each "
        "write is confirmed first; Esc or \"Stop\" interrupts the operation.",
        "Wartung: Lesen Sie die Versionen, vergleichen und schreiben Sie Parameter, Zähler oder Firmware. Jeder "
        "Schreibvorgang wird zuerst bestätigt; Esc oder „Abbrechen“ unterbricht den Vorgang.",
        "Mantenimiento: lea las versiones, compare y escriba los parámetros, los contadores o el firmware. Cada "
        "escritura se confirma antes; Esc o «Detener» interrumpe la operación.")),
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
    + VISIT_SHEET
    + KEYBOARD_MESSAGES
)


# ---------------------------------------------------------------- brevion-cli
# The command-line tool's own texts ("%N" its arguments, "{N:one|other}" the
# singular or plural by the N-th argument, "\n" a line end, "\t" a tab; spaces at
# either end are kept).
CLI_GENERAL = [
    ("Prefix", t("%1 : %2", "%1: %2", "%1: %2", "%1: %2")),
    ("UsageSuffix", t(" ; usage : brevion-cli %1", "; usage: brevion-cli %1", "; Aufruf: brevion-cli %1",
                      "; uso: brevion-cli %1")),
    ("HelpUsage", t("usage : brevion-cli %1", "usage: brevion-cli %1", "Aufruf: brevion-cli %1",
                    "uso: brevion-cli %1")),
    ("HelpOptions", t("options :", "options:", "Optionen:", "opciones:")),
    ("HelpTail", t(
        "  --lang CODE       langue des messages : fr, gb, de ou es\\n"
        "\\ncodes de sortie : 0 fait, 1 verdict ou refus, 2 usage incorrect ou entrée illisible,\\n"
        "3 compresseur ou serveur injoignable ou non configuré, 130 interrompu.\\n"
        "brevion-cli --help donne les formes d'adresse et l'environnement.\\n",
        "  --lang CODE       language of the messages: fr, gb, de or es\\n"
        "\\nexit codes: 0 done, 1 verdict or refusal, 2 bad usage or unreadable input,\\n"
        "3 pump or back office unreachable or not configured, 130 interrupted.\\n"
        "brevion-cli --help lists the device addresses and the environment.\\n",
        "  --lang CODE       Sprache der Meldungen: fr, gb, de oder es\\n"
        "\\nExit-Codes: 0 erledigt, 1 Urteil oder Ablehnung, 2 falscher Aufruf oder unlesbare Eingabe,\\n"
        "3 Pumpe oder Server nicht erreichbar oder nicht eingerichtet, 130 abgebrochen.\\n"
        "brevion-cli --help nennt die Geräteadressen und die Umgebungsvariablen.\\n",
        "  --lang CODE       idioma de los mensajes: fr, gb, de o es\\n"
        "\\ncódigos de salida: 0 hecho, 1 veredicto o rechazo, 2 uso incorrecto o entrada ilegible,\\n"
        "3 bomba o servidor inaccesible o sin configurar, 130 interrumpido.\\n"
        "brevion-cli --help indica las direcciones de dispositivo y el entorno.\\n")),
    ("Overview", t(
        "brevion-cli %1 : Brevion Connect sans fenêtre\\n\\n"
        "usage : brevion-cli [--lang CODE] COMMANDE [OPTIONS...]\\n"
        "        brevion-cli help COMMANDE | COMMANDE --help\\n"
        "        brevion-cli --help | --version\\n\\ncommandes :\\n",
        "brevion-cli %1: the headless side of Brevion Connect\\n\\n"
        "usage: brevion-cli [--lang CODE] COMMAND [OPTIONS...]\\n"
        "       brevion-cli help COMMAND | COMMAND --help\\n"
        "       brevion-cli --help | --version\\n\\ncommands:\\n",
        "brevion-cli %1: Brevion Connect ohne Fenster\\n\\n"
        "Aufruf: brevion-cli [--lang CODE] BEFEHL [OPTIONEN...]\\n"
        "        brevion-cli help BEFEHL | BEFEHL --help\\n"
        "        brevion-cli --help | --version\\n\\nBefehle:\\n",
        "brevion-cli %1: Brevion Connect sin ventana\\n\\n"
        "uso: brevion-cli [--lang CODE] ORDEN [OPCIONES...]\\n"
        "     brevion-cli help ORDEN | ORDEN --help\\n"
        "     brevion-cli --help | --version\\n\\nórdenes:\\n")),
    ("OverviewTail", t(
        "\\nadresses de compresseur (--device) :\\n"
        "  (00:11:22:33:44:55)      un compresseur appairé, en Bluetooth (bluetoothd lancé, un adaptateur présent)\\n"
        "  serial:/dev/rfcomm0      un port série ou un tty rfcomm (serial:COM5 sous Windows) ; aussi\\n"
        "                           serial:/dev/pts/N, le pseudo-terminal qu'affiche brevion-pump-sim --pty\\n"
        "  tcp:127.0.0.1:5000       un compresseur virtuel (brevion-pump-sim)\\n"
        "  replay:FICHIER           une capture enregistrée, rejouée\\n"
        "\\noptions de toutes les commandes :\\n"
        "  --lang CODE              langue des messages et des textes : fr, gb, de ou es\\n"
        "                           (par défaut : celle de la locale du système, sinon fr)\\n"
        "  --help, -h               l'usage et les options de la commande\\n"
        "\\nenvironnement :\\n"
        "  BREVION_DATA_DIR           dossier des paramètres, journaux et fichiers de données\\n"
        "                             (par défaut : le dossier de données d'application du poste)\\n"
        "  BREVION_INSTALLATION_FILE  le fichier d'installation (par défaut : installation.ini à côté\\n"
        "                             du programme, sinon /etc/brevion-connect/installation.ini)\\n"
        "  BREVION_TIME_SCALE         accélération de toutes les attentes et délais (tests, démonstrations)\\n"
        "  BREVION_OFFLINE            1 : se comporter comme sans réseau ; 0 : comme avec\\n"
        "\\ncodes de sortie :\\n"
        "  0    fait\\n"
        "  1    un verdict ou un refus (test non conforme, connexion refusée, valeur non retenue)\\n"
        "  2    usage incorrect ou entrée illisible\\n"
        "  3    compresseur ou serveur injoignable ou non configuré\\n"
        "  130  interrompu (Ctrl+C, SIGTERM)\\n",
        "\\ndevice addresses (--device):\\n"
        "  (00:11:22:33:44:55)      a paired pump over Bluetooth (bluetoothd running, an adapter present)\\n"
        "  serial:/dev/rfcomm0      a serial port or an rfcomm tty (serial:COM5 on Windows); also\\n"
        "                           serial:/dev/pts/N, the pseudo-terminal brevion-pump-sim --pty prints\\n"
        "  tcp:127.0.0.1:5000       a virtual pump (brevion-pump-sim)\\n"
        "  replay:FILE              a recorded capture, played back\\n"
        "\\noptions of every command:\\n"
        "  --lang CODE              language of the messages and texts: fr, gb, de or es\\n"
        "                           (default: the system locale's, else fr)\\n"
        "  --help, -h               the command's usage and options\\n"
        "\\nenvironment:\\n"
        "  BREVION_DATA_DIR           folder of the settings, logs and data files\\n"
        "                             (default: the machine's application-data folder)\\n"
        "  BREVION_INSTALLATION_FILE  the installation file (default: installation.ini beside\\n"
        "                             the program, else /etc/brevion-connect/installation.ini)\\n"
        "  BREVION_TIME_SCALE         speed-up of every wait and time-out (tests, demos)\\n"
        "  BREVION_OFFLINE            1: behave as without a network; 0: as with one\\n"
        "\\nexit codes:\\n"
        "  0    done\\n"
        "  1    a verdict or a refusal (non-conform test, refused login, value not accepted)\\n"
        "  2    bad usage or unreadable input\\n"
        "  3    the pump or the back office is unreachable or not configured\\n"
        "  130  interrupted (Ctrl+C, SIGTERM)\\n",
        "\\nGeräteadressen (--device):\\n"
        "  (00:11:22:33:44:55)      eine gekoppelte Pumpe über Bluetooth (bluetoothd läuft, ein Adapter ist vorhanden)\\n"
        "  serial:/dev/rfcomm0      eine serielle Schnittstelle oder ein rfcomm-TTY (serial:COM5 unter Windows);\\n"
        "                           auch serial:/dev/pts/N, das Pseudo-Terminal, das brevion-pump-sim --pty ausgibt\\n"
        "  tcp:127.0.0.1:5000       eine virtuelle Pumpe (brevion-pump-sim)\\n"
        "  replay:DATEI             ein aufgezeichneter Mitschnitt, wiedergegeben\\n"
        "\\nOptionen aller Befehle:\\n"
        "  --lang CODE              Sprache der Meldungen und Texte: fr, gb, de oder es\\n"
        "                           (Vorgabe: die des Systemgebietsschemas, sonst fr)\\n"
        "  --help, -h               Aufruf und Optionen des Befehls\\n"
        "\\nUmgebung:\\n"
        "  BREVION_DATA_DIR           Ordner der Einstellungen, Protokolle und Datendateien\\n"
        "                             (Vorgabe: der Anwendungsdatenordner des Rechners)\\n"
        "  BREVION_INSTALLATION_FILE  die Installationsdatei (Vorgabe: installation.ini neben dem\\n"
        "                             Programm, sonst /etc/brevion-connect/installation.ini)\\n"
        "  BREVION_TIME_SCALE         Beschleunigung aller Wartezeiten und Zeitlimits (Tests, Vorführungen)\\n"
        "  BREVION_OFFLINE            1: wie ohne Netzwerk verhalten; 0: wie mit Netzwerk\\n"
        "\\nExit-Codes:\\n"
        "  0    erledigt\\n"
        "  1    ein Urteil oder eine Ablehnung (Test nicht konform, Anmeldung abgelehnt, Wert nicht übernommen)\\n"
        "  2    falscher Aufruf oder unlesbare Eingabe\\n"
        "  3    Pumpe oder Server nicht erreichbar oder nicht eingerichtet\\n"
        "  130  abgebrochen (Strg+C, SIGTERM)\\n",
        "\\ndirecciones de dispositivo (--device):\\n"
        "  (00:11:22:33:44:55)      una bomba emparejada por Bluetooth (bluetoothd en marcha, un adaptador presente)\\n"
        "  serial:/dev/rfcomm0      un puerto serie o un tty rfcomm (serial:COM5 en Windows); también\\n"
        "                           serial:/dev/pts/N, el pseudoterminal que muestra brevion-pump-sim --pty\\n"
        "  tcp:127.0.0.1:5000       una bomba virtual (brevion-pump-sim)\\n"
        "  replay:ARCHIVO           una captura grabada, reproducida\\n"
        "\\nopciones de todas las órdenes:\\n"
        "  --lang CODE              idioma de los mensajes y textos: fr, gb, de o es\\n"
        "                           (por defecto: el de la configuración regional del sistema, si no fr)\\n"
        "  --help, -h               el uso y las opciones de la orden\\n"
        "\\nentorno:\\n"
        "  BREVION_DATA_DIR           carpeta de los ajustes, registros y archivos de datos\\n"
        "                             (por defecto: la carpeta de datos de aplicación del equipo)\\n"
        "  BREVION_INSTALLATION_FILE  el archivo de instalación (por defecto: installation.ini junto al\\n"
        "                             programa, si no /etc/brevion-connect/installation.ini)\\n"
        "  BREVION_TIME_SCALE         aceleración de todas las esperas y plazos (pruebas, demostraciones)\\n"
        "  BREVION_OFFLINE            1: actuar como sin red; 0: como con red\\n"
        "\\ncódigos de salida:\\n"
        "  0    hecho\\n"
        "  1    un veredicto o un rechazo (prueba no conforme, inicio de sesión rechazado, valor no aceptado)\\n"
        "  2    uso incorrecto o entrada ilegible\\n"
        "  3    la bomba o el servidor es inaccesible o no está configurado\\n"
        "  130  interrumpido (Ctrl+C, SIGTERM)\\n")),
    ("LangNeeded", t("--lang attend l'un de %1", "--lang needs one of %1", "--lang erwartet einen von %1",
                     "--lang necesita uno de %1")),
    ("UnknownCommand", t("commande inconnue « %1 » ; brevion-cli --help les donne",
                         "unknown command \"%1\"; brevion-cli --help lists them",
                         "unbekannter Befehl „%1“; brevion-cli --help listet sie auf",
                         "orden desconocida «%1»; brevion-cli --help las enumera")),
    ("HelpOneCommand", t("une commande à la fois", "one command at a time", "ein Befehl auf einmal",
                         "una orden cada vez")),
    ("UnknownOption", t("option inconnue « %1 »", "unknown option \"%1\"", "unbekannte Option „%1“",
                        "opción desconocida «%1»")),
    ("Unexpected", t("« %1 » inattendu", "unexpected \"%1\"", "unerwartetes „%1“", "«%1» inesperado")),
    ("ProgressSecondsLeft", t(", encore %1 s", ", %1 s left", ", noch %1 s", ", quedan %1 s")),
    ("ProgressMinutesLeft", t(", encore %1 min %2 s", ", %1 min %2 s left", ", noch %1 min %2 s",
                              ", quedan %1 min %2 s")),
    ("ProgressWaiting", t("%1 (%2 s)", "%1 (%2 s)", "%1 (%2 s)", "%1 (%2 s)")),
    ("StandardInput", t("l'entrée standard", "standard input", "die Standardeingabe", "la entrada estándar")),
    ("CannotReadStdin", t("lecture impossible de l'entrée standard : %1", "cannot read standard input: %1",
                          "Standardeingabe nicht lesbar: %1", "no se puede leer la entrada estándar: %1")),
    ("CannotRead", t("lecture impossible de %1", "cannot read %1", "%1 ist nicht lesbar", "no se puede leer %1")),
    ("CannotReadFolder", t("lecture impossible de %1 : c'est un dossier", "cannot read %1: it is a folder",
                           "%1 ist nicht lesbar: es ist ein Ordner", "no se puede leer %1: es una carpeta")),
    ("CannotReadWhy", t("lecture impossible de %1 : %2", "cannot read %1: %2", "%1 ist nicht lesbar: %2",
                        "no se puede leer %1: %2")),
    ("FolderMissing", t("le dossier de %1 n'existe pas", "the folder of %1 does not exist",
                        "der Ordner von %1 existiert nicht", "la carpeta de %1 no existe")),
    ("IsAFolder", t("%1 est un dossier", "%1 is a folder", "%1 ist ein Ordner", "%1 es una carpeta")),
    ("Interrupted", t("interrompu (%1)", "interrupted (%1)", "abgebrochen (%1)", "interrumpido (%1)")),
    ("WaitingBackOffice", t("attente du serveur", "waiting for the back office", "Warten auf den Server",
                            "esperando al servidor")),
    ("WaitingReport", t("envoi des fichiers et attente du rapport", "sending the files and waiting for the report",
                        "Dateien werden gesendet, Warten auf den Bericht", "enviando los archivos y esperando el informe")),
    ("WaitingSending", t("envoi en cours", "sending", "Senden läuft", "enviando")),
    ("WaitingDownloads", t("téléchargement des fichiers de mise à jour", "downloading the update files",
                           "Update-Dateien werden heruntergeladen", "descargando los archivos de actualización")),
]

CLI_DECODE = [
    ("DecodeBrief", t("décode une capture du compresseur en lignes JSON", "decode a captured pump stream into JSON lines",
                      "einen Pumpenmitschnitt in JSON-Zeilen decodieren",
                      "decodificar una captura de la bomba en líneas JSON")),
    ("DecodeSummary", t(
        "Décode une capture du flux du compresseur et écrit un objet JSON par enregistrement, puis un bilan.",
        "Decodes a captured pump stream and prints one JSON object per record, then a summary.",
        "Decodiert einen Mitschnitt des Pumpendatenstroms und gibt je Datensatz ein JSON-Objekt aus, dann eine Bilanz.",
        "Decodifica una captura del flujo de la bomba y escribe un objeto JSON por registro y luego un resumen.")),
    ("DecodeOptions", t(
        "  FICHIER|-            la capture (octets bruts), ou - pour l'entrée standard\\n"
        "  --hex                la capture est un texte de paires hexadécimales\\n"
        "  --chunk N            donner N octets à la fois au décodeur, comme une liaison\\n"
        "  --lang-dir DOSSIER   dossier des fichiers de langue (par défaut : lang/ à côté du programme) ;\\n"
        "                       les textes de mode et d'alarme viennent de DOSSIER/CODE/misc.ini\\n"
        "  --save-history FICHIER  enregistrer le dernier historique complet comme fichier d'historique\\n"
        "                       (son dossier doit exister)",
        "  FILE|-               the capture (raw bytes), or - for standard input\\n"
        "  --hex                the capture is a text of hexadecimal pairs\\n"
        "  --chunk N            feed the decoder N bytes at a time, as a link would\\n"
        "  --lang-dir DIR       folder of the language files (default: lang/ beside the program);\\n"
        "                       the mode and alarm texts come from DIR/CODE/misc.ini\\n"
        "  --save-history FILE  save the last complete history upload as a history file (its folder must exist)",
        "  DATEI|-              der Mitschnitt (Rohbytes) oder - für die Standardeingabe\\n"
        "  --hex                der Mitschnitt ist ein Text aus Hexadezimalpaaren\\n"
        "  --chunk N            dem Decoder je N Bytes geben, wie eine Verbindung\\n"
        "  --lang-dir ORDNER    Ordner der Sprachdateien (Vorgabe: lang/ neben dem Programm);\\n"
        "                       die Modus- und Alarmtexte stammen aus ORDNER/CODE/misc.ini\\n"
        "  --save-history DATEI die letzte vollständige Historie als Historiendatei speichern\\n"
        "                       (ihr Ordner muss existieren)",
        "  ARCHIVO|-            la captura (bytes en bruto), o - para la entrada estándar\\n"
        "  --hex                la captura es un texto de pares hexadecimales\\n"
        "  --chunk N            dar N bytes cada vez al decodificador, como una conexión\\n"
        "  --lang-dir CARPETA   carpeta de los archivos de idioma (por defecto: lang/ junto al programa);\\n"
        "                       los textos de modo y alarma vienen de CARPETA/CODE/misc.ini\\n"
        "  --save-history ARCHIVO  guardar el último historial completo como archivo de historial\\n"
        "                       (su carpeta debe existir)")),
    ("DecodeNotHexDigit", t("pas un chiffre hexadécimal à la position %1", "not a hexadecimal digit at offset %1",
                            "keine Hexadezimalziffer an Position %1", "no es una cifra hexadecimal en la posición %1")),
    ("DecodeOddDigits", t("nombre impair de chiffres hexadécimaux dans le groupe de la position %1",
                          "odd number of hexadecimal digits in the group at offset %1",
                          "ungerade Anzahl Hexadezimalziffern in der Gruppe an Position %1",
                          "número impar de cifras hexadecimales en el grupo de la posición %1")),
    ("DecodeChunkNeeded", t("--chunk attend un nombre d'octets", "--chunk needs a number of bytes",
                            "--chunk erwartet eine Anzahl Bytes", "--chunk necesita un número de bytes")),
    ("DecodeChunkBad", t("--chunk attend un nombre d'octets positif, pas « %1 »",
                         "--chunk needs a positive number of bytes, not \"%1\"",
                         "--chunk erwartet eine positive Anzahl Bytes, nicht „%1“",
                         "--chunk necesita un número positivo de bytes, no «%1»")),
    ("DecodeLangDirNeeded", t("--lang-dir attend un dossier", "--lang-dir needs a folder",
                              "--lang-dir erwartet einen Ordner", "--lang-dir necesita una carpeta")),
    ("DecodeSaveHistoryNeeded", t("--save-history attend un nom de fichier", "--save-history needs a file name",
                                  "--save-history erwartet einen Dateinamen", "--save-history necesita un nombre de archivo")),
    ("DecodeOneFile", t("un seul fichier d'entrée à la fois", "only one input file may be given",
                        "nur eine Eingabedatei ist erlaubt", "solo se admite un archivo de entrada")),
    ("DecodeNoFile", t("aucun fichier d'entrée (- pour l'entrée standard)",
                       "no input file given (use - for standard input)",
                       "keine Eingabedatei angegeben (- für die Standardeingabe)",
                       "no se indicó archivo de entrada (- para la entrada estándar)")),
    ("DecodeNoLangFile", t("pas de fichier de langue %1", "no language file %1", "keine Sprachdatei %1",
                           "no hay archivo de idioma %1")),
    ("DecodeNotHexText", t("%1 n'est pas un texte hexadécimal : %2", "%1 is not a hexadecimal text: %2",
                           "%1 ist kein Hexadezimaltext: %2", "%1 no es un texto hexadecimal: %2")),
    ("DecodeCannotWrite", t("écriture de la sortie impossible", "cannot write the output",
                            "Ausgabe nicht schreibbar", "no se puede escribir la salida")),
    ("DecodeNoHistory", t("aucun historique complet dans la capture ; rien n'est enregistré",
                          "no complete history upload in the capture; nothing saved",
                          "keine vollständige Historie im Mitschnitt; nichts gespeichert",
                          "ningún historial completo en la captura; no se guarda nada")),
    ("DecodeHistorySaved", t("historique de %1 {1:événement|événements} enregistré dans %2",
                             "history of %1 {1:event|events} saved to %2",
                             "Historie mit %1 {1:Ereignis|Ereignissen} in %2 gespeichert",
                             "historial de %1 {1:evento|eventos} guardado en %2")),
]

CLI_DEVICE = [
    ("DeviceRequired", t(
        "--device ADRESSE est obligatoire ((XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HÔTE:PORT ou replay:FICHIER)",
        "--device ADDRESS is required ((XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HOST:PORT or replay:FILE)",
        "--device ADRESSE ist erforderlich ((XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HOST:PORT oder replay:DATEI)",
        "--device DIRECCIÓN es obligatorio ((XX:XX:XX:XX:XX:XX), serial:PUERTO, tcp:HOST:PUERTO o replay:ARCHIVO)")),
    ("DeviceCannotReadCapture", t("lecture impossible de la capture « %1 »", "cannot read the capture \"%1\"",
                                  "der Mitschnitt „%1“ ist nicht lesbar", "no se puede leer la captura «%1»")),
    ("DeviceCannotConnect", t("connexion impossible à %1 : %2", "cannot connect to %1: %2",
                              "keine Verbindung zu %1: %2", "no se puede conectar con %1: %2")),
    ("DeviceBluetoothHint", t(
        " ; vérifiez que le compresseur est allumé et à portée, que le service bluetooth tourne "
        "(systemctl status bluetooth) et qu'un adaptateur est présent (bluetoothctl list)",
        "; check that the pump is on and within reach, that the bluetooth service is running "
        "(systemctl status bluetooth) and that an adapter is present (bluetoothctl list)",
        "; prüfen Sie, dass die Pumpe eingeschaltet und in Reichweite ist, dass der Bluetooth-Dienst läuft "
        "(systemctl status bluetooth) und dass ein Adapter vorhanden ist (bluetoothctl list)",
        "; compruebe que la bomba está encendida y al alcance, que el servicio bluetooth está en marcha "
        "(systemctl status bluetooth) y que hay un adaptador (bluetoothctl list)")),
    ("BluetoothHint", t(
        "vérifiez qu'un adaptateur est présent et allumé (bluetoothctl list, rfkill list) et que le service "
        "bluetooth tourne (systemctl status bluetooth)",
        "check that an adapter is present and switched on (bluetoothctl list, rfkill list) and that the "
        "bluetooth service is running (systemctl status bluetooth)",
        "prüfen Sie, dass ein Adapter vorhanden und eingeschaltet ist (bluetoothctl list, rfkill list) und dass "
        "der Bluetooth-Dienst läuft (systemctl status bluetooth)",
        "compruebe que hay un adaptador presente y encendido (bluetoothctl list, rfkill list) y que el servicio "
        "bluetooth está en marcha (systemctl status bluetooth)")),
]

CLI_TECHNICIAN = [
    ("UserRequired", t("--user est obligatoire", "--user is required", "--user ist erforderlich",
                       "--user es obligatorio")),
    ("NoPasswordStdin", t("pas de mot de passe sur la première ligne de l'entrée standard",
                          "no password on the first line of standard input",
                          "kein Passwort in der ersten Zeile der Standardeingabe",
                          "no hay contraseña en la primera línea de la entrada estándar")),
    ("NoPassword", t("aucun mot de passe donné", "no password given", "kein Passwort angegeben",
                     "no se indicó contraseña")),
    ("NoBackOffice", t(
        "aucun serveur n'est configuré : indiquez ProductionHost dans la section [BackOffice] de %1, "
        "ou donnez --endpoint URL",
        "no back office is configured: set ProductionHost in the [BackOffice] section of %1, or give --endpoint URL",
        "kein Server eingerichtet: ProductionHost im Abschnitt [BackOffice] von %1 setzen oder --endpoint URL angeben",
        "no hay ningún servidor configurado: indique ProductionHost en la sección [BackOffice] de %1 "
        "o dé --endpoint URL")),
    ("UserOptions", t(
        "  --user U          l'identifiant du technicien\\n"
        "  --password-stdin  lire le mot de passe sur la première ligne de l'entrée standard (sinon demandé au terminal)\\n"
        "  --endpoint URL    l'adresse du serveur (par défaut : ProductionHost du fichier d'installation)",
        "  --user U          the technician's login\\n"
        "  --password-stdin  read the password from the first line of standard input (else asked at the terminal)\\n"
        "  --endpoint URL    the back office's address (default: the installation file's ProductionHost)",
        "  --user U          der Benutzername des Technikers\\n"
        "  --password-stdin  das Passwort aus der ersten Zeile der Standardeingabe lesen (sonst am Terminal erfragt)\\n"
        "  --endpoint URL    die Adresse des Servers (Vorgabe: ProductionHost der Installationsdatei)",
        "  --user U          el usuario del técnico\\n"
        "  --password-stdin  leer la contraseña de la primera línea de la entrada estándar (si no, se pide en el terminal)\\n"
        "  --endpoint URL    la dirección del servidor (por defecto: ProductionHost del archivo de instalación)")),
]

CLI_MONITOR = [
    ("MonitorBrief", t("affiche les trames de surveillance du compresseur en lignes JSON",
                       "print the pump's monitoring records as JSON lines",
                       "die Überwachungsdaten der Pumpe als JSON-Zeilen ausgeben",
                       "mostrar los registros de monitorización de la bomba en líneas JSON")),
    ("MonitorSummary", t(
        "Affiche les trames de surveillance du compresseur en lignes JSON (le format de decode) à leur arrivée.",
        "Prints the pump's monitoring records as JSON lines (the decode format) while they arrive.",
        "Gibt die Überwachungsdaten der Pumpe beim Eintreffen als JSON-Zeilen aus (das Format von decode).",
        "Muestra los registros de monitorización de la bomba en líneas JSON (el formato de decode) según llegan.")),
    ("MonitorOptions", t(
        "  --device ADRESSE  le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  --seconds N       s'arrêter après N secondes (par défaut 0 : jusqu'à Ctrl+C, ou la fin d'une capture rejouée)\\n"
        "Un compresseur perdu est recherché à nouveau (une ligne sur stderr le dit) et ses trames reprennent.",
        "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\\n"
        "  --seconds N       stop after N seconds (default 0: until Ctrl+C, or the end of a replayed capture)\\n"
        "A pump that drops is looked for again (a line on stderr says so) and its records go on.",
        "  --device ADRESSE  die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  --seconds N       nach N Sekunden aufhören (Vorgabe 0: bis Strg+C oder bis zum Ende eines Mitschnitts)\\n"
        "Eine verlorene Pumpe wird erneut gesucht (eine Zeile auf stderr meldet es), und ihre Daten laufen weiter.",
        "  --device DIRECCIÓN  la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  --seconds N       parar tras N segundos (por defecto 0: hasta Ctrl+C o el fin de una captura reproducida)\\n"
        "Una bomba que se pierde se vuelve a buscar (una línea en stderr lo indica) y sus registros continúan.")),
    ("MonitorSecondsNeeded", t("--seconds attend un nombre", "--seconds needs a number", "--seconds erwartet eine Zahl",
                               "--seconds necesita un número")),
    ("MonitorSecondsBad", t("--seconds attend un nombre entier de secondes, pas « %1 »",
                            "--seconds needs a whole number of seconds, not \"%1\"",
                            "--seconds erwartet eine ganze Zahl von Sekunden, nicht „%1“",
                            "--seconds necesita un número entero de segundos, no «%1»")),
    ("MonitorLost", t("liaison perdue, recherche du compresseur", "link lost, looking for the pump again",
                      "Verbindung verloren, Pumpe wird erneut gesucht", "conexión perdida, buscando de nuevo la bomba")),
    ("MonitorAttempt", t("tentative %1 dans %2 s", "attempt %1 in %2 s", "Versuch %1 in %2 s", "intento %1 en %2 s")),
    ("MonitorBack", t("liaison rétablie", "link back", "Verbindung wieder da", "conexión restablecida")),
    ("MonitorInterrupted", t("interrompu (%1) : %2 {2:trame|trames}", "interrupted (%1): %2 {2:record|records}",
                             "abgebrochen (%1): %2 {2:Datensatz|Datensätze}", "interrumpido (%1): %2 {2:registro|registros}")),
    ("MonitorNoFrame", t("aucune trame de surveillance reçue", "no monitoring frame received",
                         "kein Überwachungsrahmen empfangen", "no se recibió ninguna trama de monitorización")),
    ("MonitorRecords", t("%1 {1:trame|trames}", "%1 {1:record|records}", "%1 {1:Datensatz|Datensätze}",
                         "%1 {1:registro|registros}")),
]

CLI_HISTORY_FILE = [
    ("HistoryFileBrief", t("vérifie un fichier d'historique", "check a history file", "eine Historiendatei prüfen",
                           "comprobar un archivo de historial")),
    ("HistoryFileSummary", t(
        "Charge un fichier d'historique comme le programme, affiche les valeurs de son en-tête et son nombre "
        "d'événements, et signale chaque ligne d'événement illisible (l'en-tête est la ligne 0).",
        "Loads a history file as the program does, prints its header values and number of events, and reports each "
        "event line that cannot be read (the header line is line 0).",
        "Lädt eine Historiendatei wie das Programm, gibt die Werte ihres Kopfes und die Zahl ihrer Ereignisse aus "
        "und meldet jede unlesbare Ereigniszeile (die Kopfzeile ist Zeile 0).",
        "Carga un archivo de historial como el programa, muestra los valores de su cabecera y su número de eventos, "
        "e indica cada línea de evento ilegible (la cabecera es la línea 0).")),
    ("HistoryFileOptions", t(
        "  check          l'action (la seule)\\n"
        "  --locale NOM   lire les nombres au format de NOM (par exemple fr_FR) au lieu de celui du poste",
        "  check          the action (the only one)\\n"
        "  --locale NAME  read numbers in the format of NAME (for example fr_FR) instead of the workstation's",
        "  check          die Aktion (die einzige)\\n"
        "  --locale NAME  Zahlen im Format von NAME (zum Beispiel fr_FR) statt in dem des Rechners lesen",
        "  check          la acción (la única)\\n"
        "  --locale NOMBRE  leer los números en el formato de NOMBRE (por ejemplo fr_FR) en lugar del del equipo")),
    ("UnknownAction", t("action inconnue « %1 »", "unknown action \"%1\"", "unbekannte Aktion „%1“",
                        "acción desconocida «%1»")),
    ("HistoryFileLocaleNeeded", t("--locale attend un nom tel que fr_FR", "--locale needs a name such as fr_FR",
                                  "--locale erwartet einen Namen wie fr_FR", "--locale necesita un nombre como fr_FR")),
    ("OneFileOnly", t("un seul fichier à la fois", "only one file may be given", "nur eine Datei ist erlaubt",
                      "solo se admite un archivo")),
    ("HistoryFileFile", t("fichier : %1", "file: %1", "Datei: %1", "archivo: %1")),
    ("HistoryFileHeader", t("en-tête : %1", "header: %1", "Kopf: %1", "cabecera: %1")),
    ("HistoryFileTotalHours", t("heures au total : %1", "total hours: %1", "Stunden gesamt: %1", "horas totales: %1")),
    ("HistoryFileSinceMaintenance", t("heures depuis la maintenance : %1", "hours since maintenance: %1",
                                      "Stunden seit der Wartung: %1", "horas desde el mantenimiento: %1")),
    ("HistoryFileSinceReset", t("heures depuis la remise à zéro : %1", "hours since reset: %1",
                                "Stunden seit dem Reset: %1", "horas desde el reinicio: %1")),
    ("HistoryFileAnnounced", t("événements annoncés : %1", "announced events: %1", "angekündigte Ereignisse: %1",
                               "eventos anunciados: %1")),
    ("HistoryFileEvents", t("événements : %1", "events: %1", "Ereignisse: %1", "eventos: %1")),
    ("HistoryFileSkipped", t("lignes ignorées : %1", "skipped lines: %1", "übersprungene Zeilen: %1",
                             "líneas omitidas: %1")),
    ("HistoryFileLineSkipped", t("ligne %1 ignorée : pas un événement lisible",
                                 "line %1 skipped: not a readable event",
                                 "Zeile %1 übersprungen: kein lesbares Ereignis",
                                 "línea %1 omitida: no es un evento legible")),
]

CLI_COMMAND = [
    ("CommandBrief", t("envoie une trame d'ordre et attend la réponse donnée", "send one order frame and wait for the answer given",
                       "einen Befehlsrahmen senden und auf die angegebene Antwort warten",
                       "enviar una trama de orden y esperar la respuesta indicada")),
    ("CommandSummary", t(
        "Envoie une trame d'ordre (somme de contrôle ajoutée) et attend la réponse donnée (somme de contrôle ajoutée).",
        "Sends one order frame (checksum added) and waits for the answer given (checksum added).",
        "Sendet einen Befehlsrahmen (Prüfsumme ergänzt) und wartet auf die angegebene Antwort (Prüfsumme ergänzt).",
        "Envía una trama de orden (suma de control añadida) y espera la respuesta indicada (suma de control añadida).")),
    ("CommandOptions", t(
        "  --device ADRESSE  le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  --expect HEX      la réponse attendue, en paires hexadécimales\\n"
        "  HEX               la trame d'ordre, en paires hexadécimales, espaces permis entre les octets",
        "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\\n"
        "  --expect HEX      the awaited answer, hexadecimal pairs\\n"
        "  HEX               the order frame, hexadecimal pairs, spaces allowed between bytes",
        "  --device ADRESSE  die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  --expect HEX      die erwartete Antwort, Hexadezimalpaare\\n"
        "  HEX               der Befehlsrahmen, Hexadezimalpaare, Leerzeichen zwischen Bytes erlaubt",
        "  --device DIRECCIÓN  la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  --expect HEX      la respuesta esperada, en pares hexadecimales\\n"
        "  HEX               la trama de orden, en pares hexadecimales, con espacios permitidos entre bytes")),
    ("CommandExpectRequired", t("--expect HEX est obligatoire", "--expect HEX is required", "--expect HEX ist erforderlich",
                                "--expect HEX es obligatorio")),
    ("CommandOneFrame", t("une trame d'ordre est obligatoire", "one command frame is required",
                          "ein Befehlsrahmen ist erforderlich", "se necesita una trama de orden")),
    ("CommandNotHexFrame", t("« %1 » n'est pas une trame hexadécimale", "\"%1\" is not a hexadecimal frame",
                             "„%1“ ist kein hexadezimaler Rahmen", "«%1» no es una trama hexadecimal")),
    ("CommandNotHexAnswer", t("« %1 » n'est pas une réponse hexadécimale", "\"%1\" is not a hexadecimal answer",
                              "„%1“ ist keine hexadezimale Antwort", "«%1» no es una respuesta hexadecimal")),
    ("CommandAnsweredInstead", t("le compresseur a répondu %1 au lieu de %2", "the pump answered %1 instead of %2",
                                 "die Pumpe antwortete %1 statt %2", "la bomba respondió %1 en lugar de %2")),
    ("CommandSentNothing", t("le compresseur n'a rien envoyé", "the pump sent nothing", "die Pumpe sendete nichts",
                             "la bomba no envió nada")),
    ("CommandSentOther", t("le compresseur a envoyé %1 {1:octet|octets}, aucun n'ouvrant une réponse %2",
                           "the pump sent %1 {1:byte|bytes}, none of them an answer starting %2",
                           "die Pumpe sendete %1 {1:Byte|Bytes}, keines davon eine Antwort, die mit %2 beginnt",
                           "la bomba envió %1 {1:byte|bytes}, ninguno una respuesta que empiece por %2")),
    ("CommandNoAnswer", t("la réponse attendue n'est pas venue : %1", "the expected answer did not come: %1",
                          "die erwartete Antwort kam nicht: %1", "no llegó la respuesta esperada: %1")),
    ("CommandAnswered", t("réponse conforme", "answered as expected", "wie erwartet beantwortet",
                          "respondió como se esperaba")),
]

CLI_COUNTER = [
    ("CounterBrief", t("règle l'un des quatre compteurs utilisateur du compresseur", "set one of the pump's four user counters",
                       "einen der vier Benutzerzähler der Pumpe setzen",
                       "ajustar uno de los cuatro contadores de usuario de la bomba")),
    ("CounterSummary", t("Règle l'un des quatre compteurs utilisateur du compresseur.",
                         "Sets one of the pump's four user counters.",
                         "Setzt einen der vier Benutzerzähler der Pumpe.",
                         "Ajusta uno de los cuatro contadores de usuario de la bomba.")),
    ("CounterOptions", t(
        "  --device ADRESSE  le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  USER_N VALEUR     le compteur et sa nouvelle valeur, de 0 à 65535",
        "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\\n"
        "  USER_N VALUE      the counter and its new value, 0 to 65535",
        "  --device ADRESSE  die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  USER_N WERT       der Zähler und sein neuer Wert, 0 bis 65535",
        "  --device DIRECCIÓN  la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  USER_N VALOR      el contador y su nuevo valor, de 0 a 65535")),
    ("CounterRequired", t("un compteur USER_1 à USER_4 et une valeur sont obligatoires",
                          "a counter USER_1 to USER_4 and a value are required",
                          "ein Zähler USER_1 bis USER_4 und ein Wert sind erforderlich",
                          "se necesitan un contador USER_1 a USER_4 y un valor")),
    ("CounterBadValue", t("la valeur est un nombre entier de 0 à 65535, pas « %1 »",
                          "the value is a whole number from 0 to 65535, not \"%1\"",
                          "der Wert ist eine ganze Zahl von 0 bis 65535, nicht „%1“",
                          "el valor es un número entero de 0 a 65535, no «%1»")),
    ("CounterNotAcknowledged", t("le compresseur n'a pas confirmé %1", "the pump did not acknowledge %1",
                                 "die Pumpe hat %1 nicht bestätigt", "la bomba no confirmó %1")),
    ("CounterSet", t("%1 mis à %2", "%1 set to %2", "%1 auf %2 gesetzt", "%1 puesto a %2")),
    # What every command that changes a pump (params write, counter, firmware) says when it may not.
    ("ChangeNoLogin", t(
        "aucun technicien ne s'est connecté depuis ce compte : lancez d'abord brevion-cli login --user U "
        "(modifier un compresseur demande un technicien autorisé pour lui) ; rien n'a été écrit",
        "no technician has logged in from this account: run brevion-cli login --user U first "
        "(changing a pump needs a technician authorised for it); nothing was written",
        "von diesem Konto hat sich kein Techniker angemeldet: zuerst brevion-cli login --user U ausführen "
        "(eine Änderung an einer Pumpe erfordert einen für sie berechtigten Techniker); nichts wurde geschrieben",
        "ningún técnico ha iniciado sesión desde esta cuenta: ejecute primero brevion-cli login --user U "
        "(modificar una bomba requiere un técnico autorizado para ella); no se ha escrito nada")),
    ("ChangeNotAuthorised", t(
        "%1 n'est pas autorisé pour le compresseur KELMOR-%2 : rien n'a été écrit "
        "(connectez-vous avec un technicien autorisé pour ce compresseur)",
        "%1 is not authorised for pump KELMOR-%2: nothing was written "
        "(log in as a technician authorised for this pump)",
        "%1 ist für die Pumpe KELMOR-%2 nicht berechtigt: nichts wurde geschrieben "
        "(als ein für diese Pumpe berechtigter Techniker anmelden)",
        "%1 no está autorizado para la bomba KELMOR-%2: no se ha escrito nada "
        "(inicie sesión como un técnico autorizado para esta bomba)")),
    ("ChangeNoSerial", t(
        "le compresseur n'a envoyé aucune trame de surveillance : sans son numéro de série, impossible de vérifier "
        "que %1 est autorisé pour lui ; rien n'a été écrit (connectez-vous avant de passer le compresseur en mode "
        "test, ou choisissez-le avec brevion-cli select)",
        "the pump sent no monitoring frame: without its serial number, whether %1 is authorised for it cannot be "
        "checked; nothing was written (connect before putting the pump in test mode, or choose it with "
        "brevion-cli select)",
        "die Pumpe hat keinen Überwachungsrahmen gesendet: ohne ihre Seriennummer lässt sich nicht prüfen, ob %1 "
        "für sie berechtigt ist; nichts wurde geschrieben (vor dem Testmodus verbinden oder die Pumpe mit "
        "brevion-cli select auswählen)",
        "la bomba no envió ninguna trama de supervisión: sin su número de serie no se puede comprobar que %1 "
        "esté autorizado para ella; no se ha escrito nada (conéctese antes de poner la bomba en modo de prueba "
        "o elíjala con brevion-cli select)")),
]

CLI_DEVICES = [
    ("DevicesBrief", t("liste les radios Bluetooth et les appareils qu'une recherche trouve",
                       "list the Bluetooth radios and the devices an inquiry finds",
                       "die Bluetooth-Funkmodule und die bei einer Suche gefundenen Geräte auflisten",
                       "enumerar las radios Bluetooth y los dispositivos que encuentra una búsqueda")),
    ("DevicesSummary", t(
        "Liste les radios Bluetooth et les appareils qu'une recherche trouve, avec leur adresse et leur appairage.",
        "Lists the Bluetooth radios and the devices one inquiry finds, with their address and paired state.",
        "Listet die Bluetooth-Funkmodule und die bei einer Suche gefundenen Geräte mit Adresse und Kopplungsstatus auf.",
        "Enumera las radios Bluetooth y los dispositivos que encuentra una búsqueda, con su dirección y emparejamiento.")),
    ("SimulateOption", t(
        "  --simulate LISTE  chercher les compresseurs virtuels à l'écoute sur HÔTE:PORT (séparés par des virgules) "
        "au lieu de la radio",
        "  --simulate LIST  search the virtual pumps listening at HOST:PORT (comma-separated) instead of the radio",
        "  --simulate LISTE  statt des Funkmoduls die virtuellen Pumpen an HOST:PORT (durch Kommas getrennt) suchen",
        "  --simulate LISTA  buscar las bombas virtuales que escuchan en HOST:PUERTO (separadas por comas) "
        "en lugar de la radio")),
    ("DevicesNoAdapter", t(
        "pas d'adaptateur Bluetooth : vérifiez qu'un adaptateur est présent et allumé (bluetoothctl list, rfkill list) "
        "et que le service bluetooth tourne (systemctl status bluetooth)",
        "no Bluetooth adapter: check that an adapter is present and switched on (bluetoothctl list, rfkill list) "
        "and that the bluetooth service is running (systemctl status bluetooth)",
        "kein Bluetooth-Adapter: prüfen Sie, dass ein Adapter vorhanden und eingeschaltet ist (bluetoothctl list, "
        "rfkill list) und dass der Bluetooth-Dienst läuft (systemctl status bluetooth)",
        "no hay adaptador Bluetooth: compruebe que hay un adaptador presente y encendido (bluetoothctl list, "
        "rfkill list) y que el servicio bluetooth está en marcha (systemctl status bluetooth)")),
    ("DevicesPlatform", t("plate-forme : %1", "platform: %1", "Plattform: %1", "plataforma: %1")),
    ("DevicesRadio", t("radio %1 : %2 %3 pile=%4 visible=%5%6", "radio %1: %2 %3 stack=%4 visible=%5%6",
                       "Funkmodul %1: %2 %3 Stack=%4 sichtbar=%5%6", "radio %1: %2 %3 pila=%4 visible=%5%6")),
    ("DevicesActive", t(" (active)", " (active)", " (aktiv)", " (activa)")),
    ("Yes", t("oui", "yes", "ja", "sí")),
    ("No", t("non", "no", "nein", "no")),
    ("DevicesNoRadio", t("pas de radio : pas de recherche", "no radio: no inquiry", "kein Funkmodul: keine Suche",
                         "sin radio: sin búsqueda")),
    ("DevicesNoAnswer", t("pas de réponse de la recherche", "no answer from the inquiry", "keine Antwort von der Suche",
                          "la búsqueda no responde")),
    ("DevicesSearching", t("recherche (%1 s au plus)...", "searching (at most %1 s)...", "Suche (höchstens %1 s)...",
                           "buscando (%1 s como máximo)...")),
    ("DevicesInquiryFailed", t(
        "échec de la recherche : %1 ; vérifiez que le service bluetooth tourne (systemctl status bluetooth) "
        "et que l'adaptateur est allumé (bluetoothctl show)",
        "inquiry failed: %1; check that the bluetooth service is running (systemctl status bluetooth) "
        "and the adapter is powered (bluetoothctl show)",
        "Suche fehlgeschlagen: %1; prüfen Sie, dass der Bluetooth-Dienst läuft (systemctl status bluetooth) "
        "und der Adapter eingeschaltet ist (bluetoothctl show)",
        "la búsqueda falló: %1; compruebe que el servicio bluetooth está en marcha (systemctl status bluetooth) "
        "y que el adaptador está encendido (bluetoothctl show)")),
    ("DevicesDevice", t("appareil %1 : %2 %3 appairé=%4", "device %1: %2 %3 paired=%4",
                        "Gerät %1: %2 %3 gekoppelt=%4", "dispositivo %1: %2 %3 emparejado=%4")),
]

CLI_FIRMWARE = [
    ("FirmwareBrief", t("envoie un logiciel au compresseur, ou en vérifie un", "send a firmware image to the pump, or check one",
                        "ein Firmware-Abbild an die Pumpe senden oder prüfen",
                        "enviar una imagen de firmware a la bomba, o comprobarla")),
    ("FirmwareSummary", t(
        "Envoie un logiciel (texte hexadécimal de trames précédées de leur longueur) au compresseur, avec sa "
        "progression. Une trame refusée ou une liaison perdue arrête le transfert avec le numéro de trame (sortie 1 ou 3).",
        "Sends a firmware image (hexadecimal text of length-prefixed frames) to the pump, with its progress. A frame "
        "the pump refuses or a lost link ends the transfer with the frame number (exit 1 or 3).",
        "Sendet ein Firmware-Abbild (Hexadezimaltext aus Rahmen mit vorangestellter Länge) mit Fortschritt an die "
        "Pumpe. Ein abgelehnter Rahmen oder eine verlorene Verbindung beendet die Übertragung mit der Rahmennummer "
        "(Exit 1 oder 3).",
        "Envía una imagen de firmware (texto hexadecimal de tramas precedidas de su longitud) a la bomba, con su "
        "progreso. Una trama rechazada o una conexión perdida termina la transferencia con el número de trama "
        "(salida 1 o 3).")),
    ("FirmwareOptions", t(
        "  --device ADRESSE  le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  --check FICHIER   vérifier seulement le fichier, sans compresseur : sortie 0 s'il est entier, 2 avec\\n"
        "                    la position et la raison sinon\\n"
        "  FICHIER           le logiciel, vérifié en entier avant tout envoi",
        "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\\n"
        "  --check FILE      only check the image, without a pump: exit 0 when it is whole, 2 with the offset\\n"
        "                    and the reason when not\\n"
        "  FILE              the firmware image, checked whole before anything is sent",
        "  --device ADRESSE  die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  --check DATEI     nur das Abbild prüfen, ohne Pumpe: Exit 0, wenn es vollständig ist, sonst 2 mit\\n"
        "                    Position und Grund\\n"
        "  DATEI             das Firmware-Abbild, vor jedem Senden ganz geprüft",
        "  --device DIRECCIÓN  la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  --check ARCHIVO   solo comprobar la imagen, sin bomba: salida 0 si está completa, 2 con la posición\\n"
        "                    y el motivo si no\\n"
        "  ARCHIVO           la imagen de firmware, comprobada entera antes de enviar nada")),
    ("UnrecordedUpdateFile", t(
        "%1 refusé : ce compte ne l'a pas téléchargé, ou il a changé depuis ; reconnectez-vous en ligne (login) pour "
        "le télécharger à nouveau",
        "%1 refused: this account did not download it, or it changed since; log in online (login) to download it again",
        "%1 abgelehnt: dieses Konto hat sie nicht heruntergeladen, oder sie wurde seither geändert; melden Sie sich "
        "online an (login), um sie erneut herunterzuladen",
        "%1 rechazado: esta cuenta no lo descargó, o ha cambiado desde entonces; inicie sesión en línea (login) para "
        "descargarlo de nuevo")),
    ("FirmwareNotImage", t("%1 n'est pas un logiciel de compresseur : %2", "%1 is not a firmware image: %2",
                           "%1 ist kein Firmware-Abbild: %2", "%1 no es una imagen de firmware: %2")),
    ("FirmwareWhole", t("%1 : un fichier entier, %2 {2:trame|trames}, %3 {3:octet|octets}",
                        "%1: a whole image, %2 {2:frame|frames}, %3 {3:byte|bytes}",
                        "%1: ein vollständiges Abbild, %2 {2:Rahmen|Rahmen}, %3 {3:Byte|Bytes}",
                        "%1: una imagen completa, %2 {2:trama|tramas}, %3 {3:byte|bytes}")),
    ("FirmwareCheckAlone", t("--check prend un fichier et aucun compresseur", "--check takes one file and no pump",
                             "--check nimmt eine Datei und keine Pumpe", "--check admite un archivo y ninguna bomba")),
    ("FirmwareOneFile", t("un fichier de logiciel est obligatoire", "one firmware file is required",
                          "eine Firmware-Datei ist erforderlich", "se necesita un archivo de firmware")),
    ("FirmwareInterrupted", t(
        "interrompu (%1) avant la trame suivante : le compresseur a un logiciel partiel ; renvoyez le fichier",
        "interrupted (%1) before the next frame: the pump holds a partial image; send the file again",
        "abgebrochen (%1) vor dem nächsten Rahmen: die Pumpe hat ein unvollständiges Abbild; senden Sie die Datei erneut",
        "interrumpido (%1) antes de la trama siguiente: la bomba tiene una imagen parcial; vuelva a enviar el archivo")),
    ("FirmwareFailed", t(
        "échec du transfert à la trame %1 sur %2 : %3 ; le compresseur a un logiciel partiel : %4",
        "transfer failed at frame %1 of %2: %3; the pump holds a partial image: %4",
        "Übertragung bei Rahmen %1 von %2 fehlgeschlagen: %3; die Pumpe hat ein unvollständiges Abbild: %4",
        "la transferencia falló en la trama %1 de %2: %3; la bomba tiene una imagen parcial: %4")),
    ("FirmwareReconnect", t("reconnectez le compresseur et renvoyez le fichier", "reconnect the pump and send the file again",
                            "verbinden Sie die Pumpe neu und senden Sie die Datei erneut",
                            "vuelva a conectar la bomba y envíe de nuevo el archivo")),
    ("FirmwareCheckFile", t("vérifiez que le fichier est fait pour ce compresseur, puis renvoyez-le",
                            "check the file is meant for this pump, then send it again",
                            "prüfen Sie, ob die Datei für diese Pumpe bestimmt ist, und senden Sie sie erneut",
                            "compruebe que el archivo es para esta bomba y vuelva a enviarlo")),
    ("FirmwareAccepted", t("%1 {1:trame|trames} de %2 {1:acceptée|acceptées}", "%1 {1:frame|frames} of %2 accepted",
                           "%1 {1:Rahmen|Rahmen} von %2 angenommen", "%1 {1:trama|tramas} de %2 {1:aceptada|aceptadas}")),
]

CLI_HISTORY = [
    ("HistoryBrief", t("attend un historique lancé sur le compresseur et l'enregistre",
                       "wait for a history upload started on the pump and save it",
                       "auf eine an der Pumpe gestartete Historie warten und sie speichern",
                       "esperar un historial iniciado en la bomba y guardarlo")),
    ("HistorySummary", t(
        "Attend l'envoi d'un historique lancé sur le compresseur, en montre la progression et l'enregistre comme "
        "fichier d'historique.",
        "Waits for a history upload started on the pump, shows its progress and saves it as a history file.",
        "Wartet auf eine an der Pumpe gestartete Historie, zeigt den Fortschritt und speichert sie als Historiendatei.",
        "Espera el envío de un historial iniciado en la bomba, muestra su progreso y lo guarda como archivo de historial.")),
    ("HistoryOptions", t(
        "  --device ADRESSE  le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  --out FICHIER     le fichier d'historique à écrire\\n"
        "  --timeout S       secondes d'attente pour tout l'historique (par défaut 300)",
        "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\\n"
        "  --out FILE        the history file to write\\n"
        "  --timeout S       seconds to wait for the whole upload (default 300)",
        "  --device ADRESSE  die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  --out DATEI       die zu schreibende Historiendatei\\n"
        "  --timeout S       Sekunden Wartezeit für die ganze Historie (Vorgabe 300)",
        "  --device DIRECCIÓN  la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  --out ARCHIVO     el archivo de historial que se escribe\\n"
        "  --timeout S       segundos de espera para todo el historial (por defecto 300)")),
    ("HistoryOutRequired", t("--out FICHIER est obligatoire", "--out FILE is required", "--out DATEI ist erforderlich",
                             "--out ARCHIVO es obligatorio")),
    ("HistoryTimeoutNeeded", t("--timeout attend un nombre de secondes", "--timeout needs a number of seconds",
                               "--timeout erwartet eine Anzahl Sekunden", "--timeout necesita un número de segundos")),
    ("HistoryTimeoutBad", t("--timeout attend un nombre de secondes positif, pas « %1 »",
                            "--timeout needs a positive number of seconds, not \"%1\"",
                            "--timeout erwartet eine positive Anzahl Sekunden, nicht „%1“",
                            "--timeout necesita un número positivo de segundos, no «%1»")),
    ("HistoryWaiting", t("attente de l'historique ; lancez-le sur le compresseur",
                         "waiting for the upload; start it on the pump",
                         "Warten auf die Historie; starten Sie sie an der Pumpe",
                         "esperando el historial; inícielo en la bomba")),
    ("HistoryStillWaiting", t("toujours en attente de l'historique ; lancez-le sur le compresseur",
                              "still waiting for the upload; start it on the pump",
                              "immer noch Warten auf die Historie; starten Sie sie an der Pumpe",
                              "todavía esperando el historial; inícielo en la bomba")),
    ("HistoryInterrupted", t("interrompu (%1) : rien n'est enregistré", "interrupted (%1): nothing saved",
                             "abgebrochen (%1): nichts gespeichert", "interrumpido (%1): no se guarda nada")),
    ("HistoryNone", t("aucun historique reçu", "no history received", "keine Historie empfangen",
                      "no se recibió ningún historial")),
    ("HistoryIncomplete", t("historique incomplet (%1 {2:événement|événements} sur %2)",
                            "upload incomplete (%1 of %2 {2:event|events})",
                            "Historie unvollständig (%1 von %2 {2:Ereignis|Ereignissen})",
                            "historial incompleto (%1 de %2 {2:evento|eventos})")),
    ("HistoryKept", t("l'historique de %1 {1:événement|événements} a été gardé dans %2",
                      "the upload of %1 {1:event|events} was kept in %2",
                      "die Historie mit %1 {1:Ereignis|Ereignissen} wurde in %2 aufbewahrt",
                      "el historial de %1 {1:evento|eventos} se guardó en %2")),
    ("HistoryNotKept", t("l'historique n'a pas pu être gardé non plus : %1", "the upload could not be kept either: %1",
                         "die Historie konnte auch nicht aufbewahrt werden: %1",
                         "tampoco se pudo conservar el historial: %1")),
    ("HistorySaved", t("%1 {1:événement enregistré|événements enregistrés} dans %2", "%1 {1:event|events} saved to %2",
                       "%1 {1:Ereignis|Ereignisse} in %2 gespeichert", "%1 {1:evento guardado|eventos guardados} en %2")),
]

CLI_LOGIN = [
    ("LoginBrief", t("connecte le technicien, en ligne ou hors ligne", "log the technician in, online or offline",
                     "den Techniker anmelden, online oder offline", "iniciar la sesión del técnico, en línea o sin conexión")),
    ("LoginSummary", t(
        "Connecte le technicien comme le programme : en ligne auprès du serveur (qui donne aussi les compresseurs "
        "autorisés et les fichiers de mise à jour), ou hors ligne avec les identifiants gardés à la dernière "
        "connexion en ligne.",
        "Logs the technician in as the program does: online against the back office (which also returns the authorised "
        "pumps and fetches the update files), or offline against the credentials stored at the last online login.",
        "Meldet den Techniker wie das Programm an: online beim Server (der auch die freigegebenen Pumpen und die "
        "Update-Dateien liefert) oder offline mit den bei der letzten Online-Anmeldung gespeicherten Anmeldedaten.",
        "Inicia la sesión del técnico como el programa: en línea con el servidor (que también da las bombas "
        "autorizadas y los archivos de actualización) o sin conexión con las credenciales guardadas en el último "
        "inicio en línea.")),
    ("BackOfficeUnreachable", t("le serveur est injoignable", "the back office cannot be reached",
                                "der Server ist nicht erreichbar", "no se puede acceder al servidor")),
    ("LoginRefused", t("refusé", "refused", "abgelehnt", "rechazado")),
    ("LoginUpdateFiles", t("fichiers de mise à jour : %1", "update files: %1", "Update-Dateien: %1",
                           "archivos de actualización: %1")),
    ("LoginBackOffice", t("serveur : %1", "back office: %1", "Server: %1", "servidor: %1")),
    ("LoginDone", t("connecté : %1 (%2, id %3)", "logged in: %1 (%2, id %3)", "angemeldet: %1 (%2, ID %3)",
                    "sesión iniciada: %1 (%2, id %3)")),
    ("LoginOnline", t("en ligne", "online", "online", "en línea")),
    ("LoginOffline", t("hors ligne", "offline", "offline", "sin conexión")),
    ("LoginPumps", t("compresseurs autorisés : %1", "authorised pumps: %1", "freigegebene Pumpen: %1",
                     "bombas autorizadas: %1")),
    ("LoginNoPumps", t("(aucun)", "(none)", "(keine)", "(ninguna)")),
]

CLI_PARAMS = [
    ("ParamsBrief", t("lit, écrit ou compare les tables de paramètres du compresseur",
                      "read, write or compare the pump's parameter tables",
                      "die Parametertabellen der Pumpe lesen, schreiben oder vergleichen",
                      "leer, escribir o comparar las tablas de parámetros de la bomba")),
    ("ParamsSummary", t(
        "Lit la table de paramètres du compresseur ou du support dans un fichier de paramètres, en écrit une, ou "
        "montre ce qu'une écriture changerait. Un fichier refusé sort en 2 avec sa ligne et la raison ; une valeur "
        "non retenue après --verify sort en 1.",
        "Reads the pump's compressor or mattress parameter table into a parameter file, writes one into it, or shows "
        "what a write would change. A file the loader refuses exits 2 with its line and the reason; a value that did "
        "not stick after --verify exits 1.",
        "Liest die Kompressor- oder Matratzenparametertabelle der Pumpe in eine Parameterdatei, schreibt eine hinein "
        "oder zeigt, was ein Schreiben ändern würde. Eine abgelehnte Datei endet mit 2, ihrer Zeile und dem Grund; "
        "ein nach --verify nicht übernommener Wert endet mit 1.",
        "Lee la tabla de parámetros del compresor o del colchón en un archivo de parámetros, escribe una en la bomba "
        "o muestra lo que cambiaría una escritura. Un archivo rechazado sale con 2, su línea y el motivo; un valor "
        "no retenido tras --verify sale con 1.")),
    ("ParamsOptions", t(
        "  read|write|diff   lire le compresseur dans F, écrire F dans le compresseur, ou comparer F au compresseur\\n"
        "                    (diff n'écrit rien : position, nom, adresse, valeur du compresseur et du fichier de\\n"
        "                    chaque paramètre qui diffère ; les entrées que garde le compresseur et la somme de\\n"
        "                    contrôle sont montrées comme l'écriture les enverrait)\\n"
        "  --device ADRESSE  le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  --nature N        compressor (compresseur) ou mattress (support)\\n"
        "  --file F          le fichier de paramètres\\n"
        "  --template T      read seulement : le fichier de paramètres qui donne les noms et adresses à lire\\n"
        "  --verify          write seulement : relire chaque adresse après l'écriture ; sortie 1 en nommant chaque\\n"
        "                    adresse (et paramètre) dont la valeur n'a pas été retenue",
        "  read|write|diff   read from the pump into F, write F into the pump, or compare F with the pump\\n"
        "                    (diff writes nothing: position, name, address, pump value and file value of each\\n"
        "                    parameter that differs; the entries the pump keeps and the checksum are shown as\\n"
        "                    the write would send them)\\n"
        "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\\n"
        "  --nature N        compressor or mattress\\n"
        "  --file F          the parameter file\\n"
        "  --template T      read only: the parameter file giving the names and addresses to read\\n"
        "  --verify          write only: read every address back after the write; exit 1 naming each address\\n"
        "                    (and parameter) whose value did not stick",
        "  read|write|diff   aus der Pumpe in F lesen, F in die Pumpe schreiben oder F mit der Pumpe vergleichen\\n"
        "                    (diff schreibt nichts: Position, Name, Adresse, Pumpen- und Dateiwert jedes\\n"
        "                    abweichenden Parameters; die Einträge, die die Pumpe behält, und die Prüfsumme\\n"
        "                    erscheinen so, wie das Schreiben sie senden würde)\\n"
        "  --device ADRESSE  die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  --nature N        compressor (Kompressor) oder mattress (Matratze)\\n"
        "  --file F          die Parameterdatei\\n"
        "  --template T      nur read: die Parameterdatei mit den zu lesenden Namen und Adressen\\n"
        "  --verify          nur write: jede Adresse nach dem Schreiben zurücklesen; Exit 1 mit jeder Adresse\\n"
        "                    (und jedem Parameter), deren Wert nicht übernommen wurde",
        "  read|write|diff   leer de la bomba en F, escribir F en la bomba o comparar F con la bomba\\n"
        "                    (diff no escribe nada: posición, nombre, dirección, valor de la bomba y del archivo\\n"
        "                    de cada parámetro distinto; las entradas que conserva la bomba y la suma de control\\n"
        "                    se muestran como las enviaría la escritura)\\n"
        "  --device DIRECCIÓN  la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  --nature N        compressor (compresor) o mattress (colchón)\\n"
        "  --file F          el archivo de parámetros\\n"
        "  --template T      solo read: el archivo de parámetros con los nombres y direcciones que leer\\n"
        "  --verify          solo write: releer cada dirección tras la escritura; salida 1 nombrando cada\\n"
        "                    dirección (y parámetro) cuyo valor no se retuvo")),
    ("ParamsActionFirst", t("read, write ou diff d'abord", "read, write or diff first", "zuerst read, write oder diff",
                            "primero read, write o diff")),
    ("ParamsNatureNeeded", t("--nature vaut compressor ou mattress", "--nature is compressor or mattress",
                             "--nature ist compressor oder mattress", "--nature es compressor o mattress")),
    ("ParamsFileRequired", t("--file F est obligatoire", "--file F is required", "--file F ist erforderlich",
                             "--file F es obligatorio")),
    ("ParamsTemplateNeeded", t("--template attend un fichier", "--template needs a file", "--template erwartet eine Datei",
                               "--template necesita un archivo")),
    ("ParamsTemplateReadOnly", t("--template ne va qu'avec read", "--template only goes with read",
                                 "--template gibt es nur mit read", "--template solo va con read")),
    ("ParamsVerifyWriteOnly", t("--verify ne va qu'avec write", "--verify only goes with write",
                                "--verify gibt es nur mit write", "--verify solo va con write")),
    ("ParamsDiffColumns", t("position\\tnom\\tadresse\\tcompresseur\\tfichier", "position\\tname\\taddress\\tpump\\tfile",
                            "Position\\tName\\tAdresse\\tPumpe\\tDatei", "posición\\tnombre\\tdirección\\tbomba\\tarchivo")),
    ("ParamsDifferCompressor", t(
        "%1 {1:paramètre|paramètres} du compresseur sur %2 {1:diffère|diffèrent} de %3 (%4 {4:identique|identiques} non {4:montré|montrés})",
        "%1 of %2 compressor {2:parameter|parameters} {1:differs|differ} from %3 (%4 unchanged not shown)",
        "%1 von %2 Kompressor{2:parameter|parametern} {1:weicht|weichen} von %3 ab (%4 unverändert, nicht gezeigt)",
        "%1 de %2 {2:parámetro|parámetros} del compresor {1:difiere|difieren} de %3 (%4 {4:igual|iguales} sin mostrar)")),
    ("ParamsDifferMattress", t(
        "%1 {1:paramètre|paramètres} du support sur %2 {1:diffère|diffèrent} de %3 (%4 {4:identique|identiques} non {4:montré|montrés})",
        "%1 of %2 mattress {2:parameter|parameters} {1:differs|differ} from %3 (%4 unchanged not shown)",
        "%1 von %2 Matratzen{2:parameter|parametern} {1:weicht|weichen} von %3 ab (%4 unverändert, nicht gezeigt)",
        "%1 de %2 {2:parámetro|parámetros} del colchón {1:difiere|difieren} de %3 (%4 {4:igual|iguales} sin mostrar)")),
    ("ParamsInterruptedUnchanged", t(
        "interrompu (%1) avant la première écriture : le compresseur n'a pas changé",
        "interrupted (%1) before the first write: the pump is unchanged",
        "abgebrochen (%1) vor dem ersten Schreiben: die Pumpe ist unverändert",
        "interrumpido (%1) antes de la primera escritura: la bomba no ha cambiado")),
    ("ParamsRefused", t("le compresseur a refusé ou n'a pas répondu : %1", "the pump refused or did not answer: %1",
                        "die Pumpe hat abgelehnt oder nicht geantwortet: %1", "la bomba rechazó o no respondió: %1")),
    ("ParamsReadBackFailed", t("écrit, mais la relecture a échoué : %1", "written, but the read-back failed: %1",
                               "geschrieben, aber das Zurücklesen schlug fehl: %1",
                               "escrito, pero la relectura falló: %1")),
    ("ParamsMismatch", t("adresse %1 (%2) : %3 écrit, le compresseur garde %4",
                         "address %1 (%2): wrote %3, the pump holds %4",
                         "Adresse %1 (%2): %3 geschrieben, die Pumpe hat %4",
                         "dirección %1 (%2): se escribió %3, la bomba tiene %4")),
    ("ParamsNotStuck", t("%1 {1:valeur non retenue|valeurs non retenues}", "%1 {1:value|values} did not stick",
                         "%1 {1:Wert wurde|Werte wurden} nicht übernommen", "%1 {1:valor no retenido|valores no retenidos}")),
    ("ParamsWrittenCompressor", t("%1 {1:paramètre|paramètres} du compresseur {1:écrit|écrits}%2",
                                  "%1 compressor {1:parameter|parameters} written%2",
                                  "%1 Kompressor{1:parameter|parameter} geschrieben%2",
                                  "%1 {1:parámetro|parámetros} del compresor {1:escrito|escritos}%2")),
    ("ParamsWrittenMattress", t("%1 {1:paramètre|paramètres} du support {1:écrit|écrits}%2",
                                "%1 mattress {1:parameter|parameters} written%2",
                                "%1 Matratzen{1:parameter|parameter} geschrieben%2",
                                "%1 {1:parámetro|parámetros} del colchón {1:escrito|escritos}%2")),
    ("ParamsReadBack", t(" et relus", " and read back", " und zurückgelesen", " y releídos")),
    ("ParamsInterruptedComplete", t("interrompu (%1) une fois la table complète",
                                    "interrupted (%1) after the table was complete",
                                    "abgebrochen (%1), nachdem die Tabelle vollständig war",
                                    "interrumpido (%1) con la tabla ya completa")),
    ("ParamsInterruptedNotVerified", t("interrompu (%1) : la table est écrite entière mais n'a pas été relue",
                                       "interrupted (%1): the table was written whole but not read back",
                                       "abgebrochen (%1): die Tabelle ist vollständig geschrieben, aber nicht zurückgelesen",
                                       "interrumpido (%1): la tabla está escrita entera pero no se ha releído")),
    ("ParamsInterruptedNotWritten", t("interrompu (%1) : %2 n'est pas écrit", "interrupted (%1): %2 not written",
                                      "abgebrochen (%1): %2 nicht geschrieben", "interrumpido (%1): %2 no escrito")),
    ("ParamsNoAnswer", t("le compresseur n'a pas répondu pour %1", "the pump did not answer for %1",
                         "die Pumpe hat für %1 nicht geantwortet", "la bomba no respondió para %1")),
    ("CannotWrite", t("écriture impossible de %1 : %2", "cannot write %1: %2", "%1 nicht schreibbar: %2",
                      "no se puede escribir %1: %2")),
    ("ParamsReadCompressor", t("%1 {1:paramètre|paramètres} du compresseur {1:lu|lus} dans %2",
                               "%1 compressor {1:parameter|parameters} read into %2",
                               "%1 Kompressor{1:parameter|parameter} in %2 gelesen",
                               "%1 {1:parámetro|parámetros} del compresor {1:leído|leídos} en %2")),
    ("ParamsReadMattress", t("%1 {1:paramètre|paramètres} du support {1:lu|lus} dans %2",
                             "%1 mattress {1:parameter|parameters} read into %2",
                             "%1 Matratzen{1:parameter|parameter} in %2 gelesen",
                             "%1 {1:parámetro|parámetros} del colchón {1:leído|leídos} en %2")),
]

CLI_REPORT = [
    ("ReportBrief", t("demande un rapport d'intervention au serveur", "ask the back office for an intervention report",
                      "beim Server einen Einsatzbericht anfordern", "pedir al servidor un informe de intervención")),
    ("ReportSummary", t(
        "Envoie les fichiers d'historique et de test avec les coordonnées du client pour le dernier technicien et "
        "affiche l'adresse du rapport ; ce qui ne peut être produit maintenant est mis en attente pour le prochain "
        "send-pass (sortie 1).",
        "Uploads the history and test files with the customer's details for the last technician and prints the report's "
        "address; what cannot be produced now is queued for the next send-pass (exit 1).",
        "Lädt die Historien- und Testdateien mit den Kundendaten für den letzten Techniker hoch und gibt die Adresse "
        "des Berichts aus; was jetzt nicht erstellt werden kann, wird für den nächsten send-pass vorgemerkt (Exit 1).",
        "Envía los archivos de historial y de prueba con los datos del cliente para el último técnico y muestra la "
        "dirección del informe; lo que no puede producirse ahora queda en espera para el próximo send-pass (salida 1).")),
    ("ReportOptions", t(
        "  --history F, --test F     les fichiers d'historique et de résultat de test de l'intervention\\n"
        "  --name N, --address A     le nom et l'adresse du client\\n"
        "  --cp C, --city V          code postal et ville\\n"
        "  --phone P, --mail M       le téléphone et l'e-mail du client\\n"
        "  --pump-ref R --pump-sn S  référence et numéro de série du compresseur\\n"
        "  --mattress-ref R --mattress-sn S  de même pour le support\\n"
        "  --endpoint URL            l'adresse du serveur (par défaut : ProductionHost du fichier d'installation)",
        "  --history F, --test F     the history and test result files of the visit\\n"
        "  --name N, --address A     the customer's name and street address\\n"
        "  --cp C, --city V          postcode and city\\n"
        "  --phone P, --mail M       the customer's telephone and e-mail\\n"
        "  --pump-ref R --pump-sn S  reference and serial number of the pump\\n"
        "  --mattress-ref R --mattress-sn S  the same for the mattress\\n"
        "  --endpoint URL            the back office's address (default: the installation file's ProductionHost)",
        "  --history F, --test F     die Historien- und Testergebnisdatei des Einsatzes\\n"
        "  --name N, --address A     Name und Anschrift des Kunden\\n"
        "  --cp C, --city V          Postleitzahl und Ort\\n"
        "  --phone P, --mail M       Telefon und E-Mail des Kunden\\n"
        "  --pump-ref R --pump-sn S  Referenz und Seriennummer der Pumpe\\n"
        "  --mattress-ref R --mattress-sn S  dasselbe für die Matratze\\n"
        "  --endpoint URL            die Adresse des Servers (Vorgabe: ProductionHost der Installationsdatei)",
        "  --history F, --test F     los archivos de historial y de resultado de prueba de la visita\\n"
        "  --name N, --address A     el nombre y la dirección del cliente\\n"
        "  --cp C, --city V          código postal y ciudad\\n"
        "  --phone P, --mail M       el teléfono y el correo electrónico del cliente\\n"
        "  --pump-ref R --pump-sn S  referencia y número de serie de la bomba\\n"
        "  --mattress-ref R --mattress-sn S  lo mismo para el colchón\\n"
        "  --endpoint URL            la dirección del servidor (por defecto: ProductionHost del archivo de instalación)")),
    ("ReportAnother", t("un autre « %1 » est déjà dans le dossier de données",
                        "another \"%1\" is already in the data folder",
                        "im Datenordner liegt bereits eine andere „%1“", "ya hay otro «%1» en la carpeta de datos")),
    ("Required", t("%1 est obligatoire", "%1 is required", "%1 ist erforderlich", "%1 es obligatorio")),
    ("ReportQueued", t("en attente : %1", "queued: %1", "vorgemerkt: %1", "en espera: %1")),
]

CLI_SELECT = [
    ("SelectBrief", t("cherche, appaire et retient le compresseur du dernier technicien",
                      "search, pair and store the pump of the last technician",
                      "die Pumpe des letzten Technikers suchen, koppeln und speichern",
                      "buscar, emparejar y guardar la bomba del último técnico")),
    ("SelectSummary", t(
        "Cherche les compresseurs que le dernier technicien peut entretenir, appaire celui trouvé et le retient comme "
        "compresseur par défaut, comme le mode automatique de la fenêtre de choix ; demande une connexion d'abord.",
        "Searches the pumps the last technician may service, pairs the one found and stores it as the default pump, as "
        "the device dialog's automatic mode does; needs a login first.",
        "Sucht die Pumpen, die der letzte Techniker warten darf, koppelt die gefundene und speichert sie als "
        "Standardpumpe, wie der automatische Modus des Auswahldialogs; erfordert zuerst eine Anmeldung.",
        "Busca las bombas que el último técnico puede atender, empareja la encontrada y la guarda como bomba por "
        "defecto, como el modo automático del diálogo de selección; requiere antes un inicio de sesión.")),
    ("SelectOptions", t(
        "  --simulate LISTE  chercher les compresseurs virtuels à l'écoute sur HÔTE:PORT (séparés par des virgules) "
        "au lieu de la radio\\n"
        "  --choose NOM      le compresseur à prendre quand plusieurs sont trouvés (tels que le premier passage les a donnés)",
        "  --simulate LIST  search the virtual pumps listening at HOST:PORT (comma-separated) instead of the radio\\n"
        "  --choose NAME    the pump to take when several are found (as the first run printed them)",
        "  --simulate LISTE  statt des Funkmoduls die virtuellen Pumpen an HOST:PORT (durch Kommas getrennt) suchen\\n"
        "  --choose NAME     die zu nehmende Pumpe, wenn mehrere gefunden werden (wie der erste Lauf sie ausgab)",
        "  --simulate LISTA  buscar las bombas virtuales que escuchan en HOST:PUERTO (separadas por comas) "
        "en lugar de la radio\\n"
        "  --choose NOMBRE   la bomba que tomar cuando se encuentran varias (como las mostró la primera ejecución)")),
    ("SelectNoLogin", t(
        "aucun technicien ne s'est connecté sur ce poste : lancez d'abord brevion-cli login --user U",
        "no technician has logged in on this workstation: run brevion-cli login --user U first",
        "an diesem Rechner hat sich noch kein Techniker angemeldet: zuerst brevion-cli login --user U ausführen",
        "ningún técnico ha iniciado sesión en este equipo: ejecute antes brevion-cli login --user U")),
    ("SelectSearching", t("recherche...", "searching...", "Suche...", "buscando...")),
    ("SelectSeveral", t("plusieurs : %1", "several: %1", "mehrere: %1", "varias: %1")),
    ("SelectChoose", t("plusieurs compresseurs trouvés : relancez avec --choose NOM",
                       "several pumps found: run again with --choose NAME",
                       "mehrere Pumpen gefunden: erneut mit --choose NAME ausführen",
                       "se encontraron varias bombas: vuelva a ejecutar con --choose NOMBRE")),
    ("SelectNotFound", t("« %1 » n'est pas parmi les compresseurs trouvés", "\"%1\" is not among the pumps found",
                         "„%1“ ist nicht unter den gefundenen Pumpen", "«%1» no está entre las bombas encontradas")),
    ("SelectNotPaired", t("non appairé : %1", "not paired: %1", "nicht gekoppelt: %1", "no emparejada: %1")),
    ("SelectSelected", t("choisi : %1 %2 radio=%3", "selected: %1 %2 radio=%3", "gewählt: %1 %2 Funkmodul=%3",
                         "seleccionada: %1 %2 radio=%3")),
    ("SelectSearchFailed", t("échec de la recherche : aucun verdict sur les compresseurs alentour",
                             "search failed: no verdict on the pumps around",
                             "Suche fehlgeschlagen: kein Urteil über die Pumpen in der Nähe",
                             "la búsqueda falló: ningún veredicto sobre las bombas cercanas")),
    ("SelectNone", t("aucun : pas de compresseur autorisé trouvé", "none: no authorised pump found",
                     "keine: keine freigegebene Pumpe gefunden", "ninguna: no se encontró ninguna bomba autorizada")),
    ("SelectCancelled", t("annulé : %1", "cancelled: %1", "abgebrochen: %1", "cancelado: %1")),
]

CLI_SEND_PASS = [
    ("SendPassBrief", t("envoie les rapports en attente et les statistiques d'utilisation",
                        "send the queued reports and the usage statistics",
                        "die vorgemerkten Berichte und die Nutzungsstatistik senden",
                        "enviar los informes en espera y las estadísticas de uso")),
    ("SendPassSummary", t(
        "Envoie au serveur les rapports du dossier d'attente et les statistiques d'utilisation, comme l'instance de "
        "fond ; sortie 0 quand tout ce qui était dû est parti.",
        "Sends the queued reports of the waiting folder and the usage statistics to the back office, as the background "
        "instance does; exit 0 when everything due was sent.",
        "Sendet die vorgemerkten Berichte des Warteordners und die Nutzungsstatistik an den Server, wie die "
        "Hintergrundinstanz; Exit 0, wenn alles Fällige gesendet wurde.",
        "Envía al servidor los informes de la carpeta de espera y las estadísticas de uso, como la instancia en segundo "
        "plano; salida 0 cuando se envió todo lo pendiente.")),
    ("EndpointOption", t(
        "  --endpoint URL  l'adresse du serveur (par défaut : ProductionHost du fichier d'installation)",
        "  --endpoint URL  the back office's address (default: the installation file's ProductionHost)",
        "  --endpoint URL  die Adresse des Servers (Vorgabe: ProductionHost der Installationsdatei)",
        "  --endpoint URL  la dirección del servidor (por defecto: ProductionHost del archivo de instalación)")),
    ("SendPassOffline", t("pas de réseau : rien n'est envoyé", "no network: nothing sent",
                          "kein Netzwerk: nichts gesendet", "sin red: no se envía nada")),
    ("SendPassBusy", t("un autre envoi est en cours : rien n'est envoyé", "another sending pass is running: nothing sent",
                       "ein anderer Sendevorgang läuft: nichts gesendet", "hay otro envío en curso: no se envía nada")),
    ("SendPassDone", t(
        "rapports envoyés : %1, abandonnés : %2, retirés comme doublons : %5, gardés : %3 ; "
        "fichiers de statistiques envoyés : %4",
        "reports sent: %1, dropped: %2, dropped as duplicates: %5, kept: %3; statistics files sent: %4",
        "Berichte gesendet: %1, verworfen: %2, als Duplikate entfernt: %5, behalten: %3; "
        "Statistikdateien gesendet: %4",
        "informes enviados: %1, descartados: %2, retirados como duplicados: %5, conservados: %3; "
        "archivos de estadísticas enviados: %4")),
    ("SendPassDuplicate", t(
        "rapport en attente %1 retiré : le même rapport vient d'être produit",
        "queued report %1 dropped as a duplicate: the same report was just produced",
        "vorgemerkter Bericht %1 als Duplikat entfernt: derselbe Bericht wurde eben erstellt",
        "informe en espera %1 retirado como duplicado: se acaba de producir el mismo informe")),
    ("SendPassKept", t(
        "rapport en attente %1 gardé : il sera demandé au prochain envoi",
        "queued report %1 still queued: it will be asked for at the next pass",
        "vorgemerkter Bericht %1 bleibt vorgemerkt: er wird beim nächsten Senden angefordert",
        "informe en espera %1 sigue en espera: se pedirá en el próximo envío")),
    ("SendPassDropped", t(
        "rapport en attente %1 abandonné : son fichier d'historique ou de test a disparu",
        "dropped queued report %1: its history or test file is gone",
        "vorgemerkter Bericht %1 verworfen: seine Historien- oder Testdatei fehlt",
        "informe en espera %1 descartado: su archivo de historial o de prueba ya no existe")),
]

CLI_UPDATE_FILES = [
    ("UpdateFilesBrief", t("télécharge les logiciels et fichiers de paramètres plus récents",
                           "download the newer firmware and parameter files",
                           "neuere Firmware- und Parameterdateien herunterladen",
                           "descargar los archivos de firmware y de parámetros más recientes")),
    ("UpdateFilesSummary", t(
        "Se connecte en ligne, puis télécharge dans le dossier de mise à jour les logiciels et fichiers de paramètres "
        "du serveur plus récents que les siens ; affiche chaque fichier téléchargé et chaque adresse écartée.",
        "Logs in online, then downloads into the update folder the firmware and parameter files of the back office that "
        "are newer than those it holds; prints each file downloaded and each address skipped.",
        "Meldet sich online an und lädt dann die Firmware- und Parameterdateien des Servers, die neuer als die "
        "vorhandenen sind, in den Update-Ordner; gibt jede geladene Datei und jede übersprungene Adresse aus.",
        "Inicia sesión en línea y descarga en la carpeta de actualización los archivos de firmware y de parámetros del "
        "servidor más recientes que los suyos; muestra cada archivo descargado y cada dirección omitida.")),
    ("UpdateFilesRefused", t("connexion refusée", "login refused", "Anmeldung abgelehnt", "inicio de sesión rechazado")),
    ("UpdateFilesUnreachable", t("le serveur est injoignable : %1", "the back office cannot be reached: %1",
                                 "der Server ist nicht erreichbar: %1", "no se puede acceder al servidor: %1")),
    ("UpdateFilesDownloaded", t("téléchargé : %1", "downloaded: %1", "heruntergeladen: %1", "descargado: %1")),
    ("UpdateFilesSkipped", t("écarté : %1", "skipped: %1", "übersprungen: %1", "omitido: %1")),
    ("UpdateFilesNothingNew", t("rien de nouveau", "nothing new", "nichts Neues", "nada nuevo")),
]

CLI_TEST = [
    ("TestBrief", t("lance le test de conformité guidé", "run the guided conformity test",
                    "den geführten Konformitätstest ausführen", "realizar la prueba de conformidad guiada")),
    ("TestSummary", t(
        "Lance le test de conformité guidé (mettez le compresseur en mode test quand c'est demandé) et enregistre son "
        "fichier de résultat ; sortie 1 quand le produit n'est pas conforme.",
        "Runs the guided conformity test (put the pump in test mode when asked) and saves its result file; exit 1 when "
        "the product is not conform.",
        "Führt den geführten Konformitätstest aus (die Pumpe auf Aufforderung in den Testmodus setzen) und speichert "
        "die Ergebnisdatei; Exit 1, wenn das Produkt nicht konform ist.",
        "Realiza la prueba de conformidad guiada (ponga la bomba en modo de prueba cuando se pida) y guarda su archivo "
        "de resultado; salida 1 si el producto no es conforme.")),
    ("TestOptions", t(
        "  --device ADRESSE  le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  --save-dir DOSSIER  dossier du fichier de résultat (par défaut : le dossier de données)",
        "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\\n"
        "  --save-dir DIR    folder of the test result file (default: the data folder)",
        "  --device ADRESSE  die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  --save-dir ORDNER Ordner der Testergebnisdatei (Vorgabe: der Datenordner)",
        "  --device DIRECCIÓN  la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  --save-dir CARPETA  carpeta del archivo de resultado (por defecto: la carpeta de datos)")),
    ("TestCheckSoftware", t("version du logiciel", "software version", "Softwareversion", "versión del software")),
    ("TestCheckCompressor", t("paramètrage compresseur", "compressor settings", "Kompressorparameter",
                              "parámetros del compresor")),
    ("TestCheckMattressLink", t("liaison support", "mattress link", "Matratzenverbindung", "conexión del colchón")),
    ("TestCheckMattress", t("paramètrage support", "mattress settings", "Matratzenparameter", "parámetros del colchón")),
    ("TestCheckDistributor", t("cycle du distributeur", "distributor cycle", "Verteilerzyklus", "ciclo del distribuidor")),
    ("TestCheckPump", t("montée en pression de la pompe", "pump pressure rise", "Druckanstieg der Pumpe",
                        "subida de presión de la bomba")),
    ("TestCheckInflation", t("temps de gonflage", "inflation time", "Aufpumpzeit", "tiempo de inflado")),
    ("TestCheckLeak", t("fuite", "leak", "Dichtheit", "fuga")),
    ("TestCheckDeflation", t("chute au dégonflage", "deflation drop", "Druckabfall beim Entleeren",
                             "caída en el desinflado")),
    ("TestPhaseDetecting", t("attente du mode test : mettez le compresseur en mode test maintenant",
                             "waiting for test mode: put the pump in test mode now",
                             "Warten auf den Testmodus: setzen Sie die Pumpe jetzt in den Testmodus",
                             "esperando el modo de prueba: ponga ahora la bomba en modo de prueba")),
    ("TestPhaseVersions", t("mode test détecté : lecture des versions et de la liaison support",
                            "test mode detected: reading versions and the mattress link",
                            "Testmodus erkannt: Versionen und Matratzenverbindung werden gelesen",
                            "modo de prueba detectado: leyendo las versiones y la conexión del colchón")),
    ("TestPhaseDistributor", t("mesure du cycle du distributeur", "timing the distributor cycle",
                               "Verteilerzyklus wird gemessen", "midiendo el ciclo del distribuidor")),
    ("TestPhasePump", t("contrôle de la pompe", "checking the pump", "Pumpe wird geprüft", "comprobando la bomba")),
    ("TestPhaseInflate", t("gonflage", "inflating", "Aufpumpen", "inflando")),
    ("TestPhaseLeak", t("contrôle de fuite : pause de 30 s", "leak check: 30 s pause", "Dichtheitsprüfung: 30 s Pause",
                        "control de fugas: pausa de 30 s")),
    ("TestPhaseDeflate", t("contrôle du dégonflage : 35 s de distributeur", "deflation check: 35 s of distributor run",
                           "Entleerungsprüfung: 35 s Verteilerlauf", "control del desinflado: 35 s de distribuidor")),
    ("TestStrTestFailed", t("test terminé : le produit n'est pas conforme", "test finished: the product is not conform",
                            "Test beendet: das Produkt ist nicht konform", "prueba terminada: el producto no es conforme")),
    ("TestStrDeviceNotResponding", t("le compresseur ne répond pas : le test est interrompu",
                                     "the pump does not answer: the test is interrupted",
                                     "die Pumpe antwortet nicht: der Test wird abgebrochen",
                                     "la bomba no responde: la prueba se interrumpe")),
    ("TestStrCommError", t("erreur de communication avec le compresseur : le test est interrompu",
                           "communication error with the pump: the test is interrupted",
                           "Kommunikationsfehler mit der Pumpe: der Test wird abgebrochen",
                           "error de comunicación con la bomba: la prueba se interrumpe")),
    ("TestStrLockedDevice", t("le compresseur ne répond plus depuis trop longtemps : le test est arrêté",
                              "the pump has not answered for too long: the test is stopped",
                              "die Pumpe antwortet zu lange nicht mehr: der Test wird beendet",
                              "la bomba lleva demasiado tiempo sin responder: la prueba se detiene")),
    ("TestStrConnectionLost", t("la connexion au compresseur est perdue : le test est interrompu",
                                "the connection to the pump was lost: the test is interrupted",
                                "die Verbindung zur Pumpe ist verloren: der Test wird abgebrochen",
                                "se perdió la conexión con la bomba: la prueba se interrumpe")),
    ("TestCheckLine", t("%1 : %2 (limite %3) %4", "%1: %2 (limit %3) %4", "%1: %2 (Grenze %3) %4",
                        "%1: %2 (límite %3) %4")),
    ("TestNoLimit", t("aucune", "none", "keine", "ninguno")),
    ("TestConform", t("conforme", "conform", "konform", "conforme")),
    ("TestNotConform", t("NON CONFORME", "NOT CONFORM", "NICHT KONFORM", "NO CONFORME")),
    ("TestPhaseLine", t("%1 (encore %2 min au plus)", "%1 (at most %2 min left)", "%1 (höchstens noch %2 min)",
                        "%1 (quedan %2 min como máximo)")),
    ("TestFile", t("fichier de test : %1", "test file: %1", "Testdatei: %1", "archivo de prueba: %1")),
    ("TestFileNotWritten", t("le fichier de résultat n'a pas pu être écrit : %1",
                             "the result file could not be written: %1",
                             "die Ergebnisdatei konnte nicht geschrieben werden: %1",
                             "no se pudo escribir el archivo de resultado: %1")),
    ("TestSaveDirNeeded", t("--save-dir attend un dossier", "--save-dir needs a folder", "--save-dir erwartet einen Ordner",
                            "--save-dir necesita una carpeta")),
    ("TestCannotCreateFolder", t("impossible de créer le dossier « %1 »", "cannot create the folder \"%1\"",
                                 "der Ordner „%1“ kann nicht angelegt werden", "no se puede crear la carpeta «%1»")),
    ("TestFolderNotWritable", t("le dossier « %1 » n'est pas accessible en écriture", "the folder \"%1\" is not writable",
                                "der Ordner „%1“ ist nicht beschreibbar", "la carpeta «%1» no admite escritura")),
    ("TestInterrupting", t("interrompu (%1) : arrêt du compresseur", "interrupted (%1): stopping the pump",
                           "abgebrochen (%1): die Pumpe wird angehalten", "interrumpido (%1): parando la bomba")),
    ("TestInterrupted", t("interrompu ; le compresseur a reçu l'ordre de s'arrêter et de quitter le mode test",
                          "interrupted; the pump was told to stop and leave test mode",
                          "abgebrochen; die Pumpe wurde angewiesen anzuhalten und den Testmodus zu verlassen",
                          "interrumpido; se ordenó a la bomba parar y salir del modo de prueba")),
    ("TestCompressor", t("compresseur : %1", "compressor: %1", "Kompressor: %1", "compresor: %1")),
    ("TestSupport", t("support : %1", "support: %1", "Matratze: %1", "colchón: %1")),
]

CLI_VERSIONS = [
    ("VersionsBrief", t("les versions du compresseur face aux fichiers les plus récents du dossier de mise à jour",
                        "the pump's versions beside the update folder's newest files",
                        "die Versionen der Pumpe neben den neuesten Dateien des Update-Ordners",
                        "las versiones de la bomba junto a los archivos más recientes de la carpeta de actualización")),
    ("VersionsSummary", t(
        "Attend le mode test (mettez le compresseur en mode test quand c'est demandé), lit les versions du logiciel et "
        "des paramètres compresseur et support comme le test de conformité, et affiche chacune face au fichier le plus "
        "récent du dossier de mise à jour, marquée « à jour » ou « plus récent disponible » (les versions se comparent "
        "comme des nombres pointés : 1.10 est plus récent que 1.9). Sortie 0 quel que soit le verdict ; 3 quand le "
        "compresseur est injoignable ou n'entre jamais en mode test.",
        "Waits for test mode (put the pump in test mode when asked), reads the pump's software, compressor and mattress "
        "parameter-set versions as the conformity test does, and prints each beside the newest matching file of the "
        "update folder, marked \"up to date\" or \"newer available\" (versions compare as dotted numbers: 1.10 is newer "
        "than 1.9). Exit 0 whatever the verdict; 3 when the pump is unreachable or never enters test mode.",
        "Wartet auf den Testmodus (die Pumpe auf Aufforderung in den Testmodus setzen), liest die Versionen der Software "
        "sowie der Kompressor- und Matratzenparameter wie der Konformitätstest und gibt jede neben der neuesten "
        "passenden Datei des Update-Ordners aus, markiert „aktuell“ oder „neuere verfügbar“ (Versionen werden als "
        "Zahlen mit Punkten verglichen: 1.10 ist neuer als 1.9). Exit 0 bei jedem Urteil; 3, wenn die Pumpe nicht "
        "erreichbar ist oder nie in den Testmodus geht.",
        "Espera el modo de prueba (ponga la bomba en modo de prueba cuando se pida), lee las versiones del software y de "
        "los parámetros del compresor y del colchón como la prueba de conformidad, y muestra cada una junto al archivo "
        "más reciente de la carpeta de actualización, marcada «al día» o «hay una más reciente» (las versiones se "
        "comparan como números con puntos: 1.10 es más reciente que 1.9). Salida 0 sea cual sea el veredicto; 3 si la "
        "bomba es inaccesible o nunca entra en modo de prueba.")),
    ("VersionsOptions", t(
        "  --device ADRESSE        le compresseur (brevion-cli --help donne les formes d'adresse)\\n"
        "  --folder DOSSIER        le dossier de mise à jour (par défaut : celui où télécharge la connexion)\\n"
        "  --mattress-kind PRÉFIXE le type de fichier du support branché (VKLM6_MA_AUTO_V,\\n"
        "                          VKLM6_MA_MAXDV_V, VKLM6_MA_MAX_V, VKLM6_MA_DEMO_V ou VKLM6_CO_AUTO_V) ;\\n"
        "                          sans lui, chaque type présent dans le dossier est listé",
        "  --device ADDRESS        the pump (brevion-cli --help lists the address forms)\\n"
        "  --folder DIR            the update folder (default: the one the login downloads into)\\n"
        "  --mattress-kind PREFIX  the mattress file kind of the connected mattress (VKLM6_MA_AUTO_V,\\n"
        "                          VKLM6_MA_MAXDV_V, VKLM6_MA_MAX_V, VKLM6_MA_DEMO_V or VKLM6_CO_AUTO_V);\\n"
        "                          without it every kind the folder holds is listed",
        "  --device ADRESSE        die Pumpe (brevion-cli --help nennt die Adressformen)\\n"
        "  --folder ORDNER         der Update-Ordner (Vorgabe: der, in den die Anmeldung lädt)\\n"
        "  --mattress-kind PRÄFIX  die Dateiart der angeschlossenen Matratze (VKLM6_MA_AUTO_V,\\n"
        "                          VKLM6_MA_MAXDV_V, VKLM6_MA_MAX_V, VKLM6_MA_DEMO_V oder VKLM6_CO_AUTO_V);\\n"
        "                          ohne sie wird jede Art im Ordner aufgelistet",
        "  --device DIRECCIÓN      la bomba (brevion-cli --help indica las formas de dirección)\\n"
        "  --folder CARPETA        la carpeta de actualización (por defecto: aquella en la que descarga el inicio de sesión)\\n"
        "  --mattress-kind PREFIJO el tipo de archivo del colchón conectado (VKLM6_MA_AUTO_V,\\n"
        "                          VKLM6_MA_MAXDV_V, VKLM6_MA_MAX_V, VKLM6_MA_DEMO_V o VKLM6_CO_AUTO_V);\\n"
        "                          sin él se enumeran todos los tipos de la carpeta")),
    ("VersionsFolderNeeded", t("--folder attend un dossier", "--folder needs a folder", "--folder erwartet einen Ordner",
                               "--folder necesita una carpeta")),
    ("VersionsKindNeeded", t("--mattress-kind attend un préfixe", "--mattress-kind needs a prefix",
                             "--mattress-kind erwartet ein Präfix", "--mattress-kind necesita un prefijo")),
    ("VersionsKindOneOf", t("--mattress-kind vaut l'un de %1", "--mattress-kind is one of %1",
                            "--mattress-kind ist eines von %1", "--mattress-kind es uno de %1")),
    ("VersionsWaiting", t("attente du mode test : mettez le compresseur en mode test maintenant (encore %1 s)",
                          "waiting for test mode: put the pump in test mode now (%1 s left)",
                          "Warten auf den Testmodus: setzen Sie die Pumpe jetzt in den Testmodus (noch %1 s)",
                          "esperando el modo de prueba: ponga ahora la bomba en modo de prueba (quedan %1 s)")),
    ("VersionsMattressType", t("type de support\\t%1", "mattress type\\t%1", "Matratzentyp\\t%1", "tipo de colchón\\t%1")),
    ("VersionsRow", t("%1\\tcompresseur %2\\t%3\\t%4", "%1\\tpump %2\\t%3\\t%4", "%1\\tPumpe %2\\t%3\\t%4",
                      "%1\\tbomba %2\\t%3\\t%4")),
]

# Texts of the core as brevion-cli shows them, keyed by the text as the core writes
# it ("%N" its parts). The core keeps its own text in the logs.
CLI_RECORD = [
    ("RecordBrief", t("le registre des interventions : liste, détail, fiche PDF, reprise des fichiers",
                      "the service record: list, details, PDF sheet, import of the files",
                      "das Einsatzregister: Liste, Details, PDF-Blatt, Übernahme der Dateien",
                      "el registro de intervenciones: lista, detalle, hoja PDF, importación de archivos")),
    ("RecordSummary", t(
        "Les compresseurs que ce poste a entretenus et leurs interventions (un compresseur, un technicien, un jour), "
        "avec ce que chacune a fait : versions lues, historiques, tests, maintenance, rapports. list les énumère, "
        "show détaille une intervention (la dernière du compresseur par défaut), pdf en écrit la fiche signable, "
        "import reprend les fichiers d'historique et de test du dossier de données qui n'y sont pas encore.",
        "The pumps this workstation serviced and their visits (one pump, one technician, one day), with what each "
        "did: versions read, histories, tests, maintenance, reports. list lists them, show details one visit (the "
        "pump's last by default), pdf writes its sheet for signing, import takes in the history and test files of "
        "the data folder that are not in it yet.",
        "Die Pumpen, die dieser Arbeitsplatz gewartet hat, und ihre Einsätze (eine Pumpe, ein Techniker, ein Tag) "
        "mit allem, was jeder getan hat: gelesene Versionen, Verläufe, Prüfungen, Wartung, Berichte. list listet sie "
        "auf, show zeigt einen Einsatz im Detail (standardmäßig den letzten der Pumpe), pdf schreibt sein Blatt zum "
        "Unterschreiben, import übernimmt die Verlaufs- und Testdateien des Datenordners, die noch fehlen.",
        "Las bombas que este puesto ha mantenido y sus intervenciones (una bomba, un técnico, un día), con lo que "
        "hizo cada una: versiones leídas, historiales, pruebas, mantenimiento, informes. list las enumera, show "
        "detalla una intervención (por defecto la última de la bomba), pdf escribe su hoja para firmar, import "
        "incorpora los archivos de historial y de prueba de la carpeta de datos que aún no están.")),
    ("RecordOptions", t(
        "  --pump SERIAL     le numéro de série du compresseur\\n"
        "  --visit N         le numéro de l'intervention (colonne 1 de list --pump)\\n"
        "  --json            une ligne JSON par compresseur ou intervention\\n"
        "  --out FILE        le fichier PDF à écrire (remplacé)\\n"
        "  --folder DIR      le dossier des fichiers à reprendre (par défaut : le dossier de données)",
        "  --pump SERIAL     the pump's serial number\\n"
        "  --visit N         the visit's number (column 1 of list --pump)\\n"
        "  --json            one JSON line per pump or visit\\n"
        "  --out FILE        the PDF file to write (replaced)\\n"
        "  --folder DIR      the folder of the files to take in (default: the data folder)",
        "  --pump SERIAL     die Seriennummer der Pumpe\\n"
        "  --visit N         die Nummer des Einsatzes (Spalte 1 von list --pump)\\n"
        "  --json            eine JSON-Zeile je Pumpe oder Einsatz\\n"
        "  --out FILE        die zu schreibende PDF-Datei (wird ersetzt)\\n"
        "  --folder DIR      der Ordner der zu übernehmenden Dateien (Vorgabe: der Datenordner)",
        "  --pump SERIAL     el número de serie de la bomba\\n"
        "  --visit N         el número de la intervención (columna 1 de list --pump)\\n"
        "  --json            una línea JSON por bomba o intervención\\n"
        "  --out FILE        el archivo PDF que se escribe (se reemplaza)\\n"
        "  --folder DIR      la carpeta de los archivos que se incorporan (por defecto: la carpeta de datos)")),
    ("RecordActionNeeded", t("list, show, pdf ou import est attendu", "list, show, pdf or import is needed",
                             "list, show, pdf oder import wird erwartet", "se espera list, show, pdf o import")),
    ("RecordValueNeeded", t("%1 attend une valeur", "%1 needs a value", "%1 erwartet einen Wert",
                            "%1 necesita un valor")),
    ("RecordVisitBad", t("« %1 » n'est pas un numéro d'intervention", "\"%1\" is not a visit number",
                         "„%1“ ist keine Einsatznummer", "«%1» no es un número de intervención")),
    ("RecordPumpOrVisit", t("--pump ou --visit est attendu", "--pump or --visit is needed",
                            "--pump oder --visit wird erwartet", "se espera --pump o --visit")),
    ("RecordNoFolder", t("« %1 » n'est pas un dossier", "\"%1\" is not a folder", "„%1“ ist kein Ordner",
                         "«%1» no es una carpeta")),
    ("RecordNoPump", t("le compresseur %1 n'est pas dans le registre", "pump %1 is not in the record",
                       "Pumpe %1 ist nicht im Register", "la bomba %1 no está en el registro")),
    ("RecordNoVisit", t("l'intervention %1 n'est pas dans le registre", "visit %1 is not in the record",
                        "Einsatz %1 ist nicht im Register", "la intervención %1 no está en el registro")),
    ("RecordNoVisitOfPump", t("l'intervention %1 n'est pas une intervention du compresseur %2",
                              "visit %1 is not a visit of pump %2", "Einsatz %1 ist kein Einsatz der Pumpe %2",
                              "la intervención %1 no es de la bomba %2")),
    ("RecordNoVisitYet", t("le compresseur %1 n'a pas d'intervention", "pump %1 has no visit",
                           "Pumpe %1 hat keinen Einsatz", "la bomba %1 no tiene intervenciones")),
    ("RecordPumpColumns", t("série\tinterventions\tdernière\ttechnicien\tverdict",
                            "serial\tvisits\tlast\ttechnician\tverdict",
                            "Serie\tEinsätze\tletzter\tTechniker\tErgebnis",
                            "serie\tintervenciones\túltima\ttécnico\tveredicto")),
    ("RecordVisitColumns", t("intervention\tdébut\tfin\ttechnicien\tverdict\thistoriques/tests/maintenances/rapports",
                             "visit\tstart\tend\ttechnician\tverdict\thistories/tests/maintenance/reports",
                             "Einsatz\tBeginn\tEnde\tTechniker\tErgebnis\tVerläufe/Prüfungen/Wartungen/Berichte",
                             "intervención\tinicio\tfin\ttécnico\tveredicto\thistoriales/pruebas/mantenimientos/informes")),
    ("RecordConform", t("conforme", "conform", "konform", "conforme")),
    ("RecordNotConform", t("non conforme", "not conform", "nicht konform", "no conforme")),
    ("RecordQueued", t("en attente", "queued", "vorgemerkt", "en espera")),
    ("RecordSent", t("envoyé", "sent", "gesendet", "enviado")),
    ("RecordProduced", t("produit", "produced", "erstellt", "generado")),
    ("RecordFailed", t("abandonné", "given up", "aufgegeben", "abandonado")),
    ("RecordShowVisit", t("intervention %1 : compresseur %2, technicien %3, du %4 au %5, %6",
                          "visit %1: pump %2, technician %3, from %4 to %5, %6",
                          "Einsatz %1: Pumpe %2, Techniker %3, von %4 bis %5, %6",
                          "intervención %1: bomba %2, técnico %3, del %4 al %5, %6")),
    ("RecordShowPump", t("référence %1, support %2 de type %3", "reference %1, mattress %2 of type %3",
                         "Referenz %1, Matratze %2 vom Typ %3", "referencia %1, colchón %2 de tipo %3")),
    ("RecordShowVersions", t("%1 versions : logiciel %2, paramètres du compresseur %3, type de support %4, "
                             "paramètres du support %5",
                             "%1 versions: software %2, pump parameters %3, mattress type %4, mattress parameters %5",
                             "%1 Versionen: Software %2, Pumpenparameter %3, Matratzentyp %4, Matratzenparameter %5",
                             "%1 versiones: software %2, parámetros de la bomba %3, tipo de colchón %4, "
                             "parámetros del colchón %5")),
    ("RecordShowHistory", t("%1 historique %2 : %3 {3:événement|événements}, alarmes (code×nombre) %4",
                            "%1 history %2: %3 {3:event|events}, alarms (code×count) %4",
                            "%1 Verlauf %2: %3 {3:Ereignis|Ereignisse}, Alarme (Code×Anzahl) %4",
                            "%1 historial %2: %3 {3:evento|eventos}, alarmas (código×número) %4")),
    ("RecordShowTest", t("%1 test %2 : %3", "%1 test %2: %3", "%1 Prüfung %2: %3", "%1 prueba %2: %3")),
    ("RecordShowMaintenance", t("%1 maintenance %2 %3 version %4 : %5", "%1 maintenance %2 %3 version %4: %5",
                                "%1 Wartung %2 %3 Version %4: %5", "%1 mantenimiento %2 %3 versión %4: %5")),
    ("RecordShowReport", t("%1 rapport %2 : %3, historique n° %4, test n° %5, %6",
                           "%1 report %2: %3, history no. %4, test no. %5, %6",
                           "%1 Bericht %2: %3, Verlauf Nr. %4, Prüfung Nr. %5, %6",
                           "%1 informe %2: %3, historial n.º %4, prueba n.º %5, %6")),
    ("RecordPdfWritten", t("fiche de l'intervention %1 écrite dans %3", "sheet of visit %1 written to %3",
                           "Blatt des Einsatzes %1 in %3 geschrieben", "hoja de la intervención %1 escrita en %3")),
    ("RecordImportDone", t(
        "%1 {1:historique repris|historiques repris} et %2 {2:test repris|tests repris}, %3 déjà dans le registre, "
        "%4 {4:illisible|illisibles}",
        "%1 {1:history|histories} and %2 {2:test|tests} taken in, %3 already in the record, %4 unreadable",
        "%1 {1:Verlauf|Verläufe} und %2 {2:Prüfung|Prüfungen} übernommen, %3 bereits im Register, %4 unlesbar",
        "%1 {1:historial incorporado|historiales incorporados} y %2 {2:prueba incorporada|pruebas incorporadas}, "
        "%3 ya en el registro, %4 {4:ilegible|ilegibles}")),
    ("RecordImported", t("registre des interventions créé : %1 {1:historique|historiques} et %2 {2:test|tests} "
                         "du dossier de données repris",
                         "service record created: %1 {1:history|histories} and %2 {2:test|tests} of the data "
                         "folder taken in",
                         "Einsatzregister angelegt: %1 {1:Verlauf|Verläufe} und %2 {2:Prüfung|Prüfungen} aus dem "
                         "Datenordner übernommen",
                         "registro de intervenciones creado: %1 {1:historial|historiales} y %2 {2:prueba|pruebas} "
                         "de la carpeta de datos incorporados")),
    ("RecordNotOpen", t("registre des interventions non tenu : %1", "service record not kept: %1",
                        "Einsatzregister nicht geführt: %1", "registro de intervenciones no actualizado: %1")),
    ("RecordNotWritten", t("non inscrit au registre des interventions : %1", "not written to the service record: %1",
                           "nicht ins Einsatzregister geschrieben: %1",
                           "no anotado en el registro de intervenciones: %1")),
]

CLI_CORE = [
    # modules
    ("the hardware module (Bluetooth, serial ports, credential store) cannot be loaded from %1: %2", t(
        "le module matériel (Bluetooth, ports série, coffre des identifiants) ne peut pas être chargé depuis %1 : %2",
        "the hardware module (Bluetooth, serial ports, credential store) cannot be loaded from %1: %2",
        "das Hardware-Modul (Bluetooth, serielle Schnittstellen, Anmeldedatenspeicher) kann nicht aus %1 geladen werden: %2",
        "no se puede cargar el módulo de hardware (Bluetooth, puertos serie, almacén de credenciales) desde %1: %2")),
    ("the network module (back office, virtual pumps) cannot be loaded from %1: %2", t(
        "le module réseau (serveur, compresseurs virtuels) ne peut pas être chargé depuis %1 : %2",
        "the network module (back office, virtual pumps) cannot be loaded from %1: %2",
        "das Netzwerk-Modul (Server, virtuelle Pumpen) kann nicht aus %1 geladen werden: %2",
        "no se puede cargar el módulo de red (servidor, bombas virtuales) desde %1: %2")),
    ("the database module (service record) cannot be loaded from %1: %2", t(
        "le module de base de données (registre des interventions) ne peut pas être chargé depuis %1 : %2",
        "the database module (service record) cannot be loaded from %1: %2",
        "das Datenbank-Modul (Einsatzregister) kann nicht aus %1 geladen werden: %2",
        "no se puede cargar el módulo de base de datos (registro de intervenciones) desde %1: %2")),
    # files
    ("Impossible d'écrire le fichier %1 : %2", t(
        "Impossible d'écrire le fichier %1 : %2", "Cannot write the file %1: %2",
        "Die Datei %1 kann nicht geschrieben werden: %2", "No se puede escribir el archivo %1: %2")),
    ("Impossible de lire le fichier %1 : %2", t(
        "Impossible de lire le fichier %1 : %2", "Cannot read the file %1: %2",
        "Die Datei %1 kann nicht gelesen werden: %2", "No se puede leer el archivo %1: %2")),
    ("Fichier trop volumineux : %1 (%2, au plus %3)", t(
        "Fichier trop volumineux : %1 (%2, au plus %3)", "File too large: %1 (%2, at most %3)",
        "Datei zu groß: %1 (%2, höchstens %3)", "Archivo demasiado grande: %1 (%2, como máximo %3)")),
    ("Fichier trop volumineux : %1 (plus de %2)", t(
        "Fichier trop volumineux : %1 (plus de %2)", "File too large: %1 (more than %2)",
        "Datei zu groß: %1 (mehr als %2)", "Archivo demasiado grande: %1 (más de %2)")),
    ("Fichier d'historique vide (%1)", t(
        "Fichier d'historique vide (%1)", "Empty history file (%1)", "Leere Historiendatei (%1)",
        "Archivo de historial vacío (%1)")),
    ("En-tête d'historique incomplet : %1 valeurs au lieu de %2 (%3)", t(
        "En-tête d'historique incomplet : %1 {1:valeur|valeurs} au lieu de %2 (%3)",
        "Incomplete history header: %1 {1:value|values} instead of %2 (%3)",
        "Unvollständiger Historienkopf: %1 {1:Wert|Werte} statt %2 (%3)",
        "Cabecera de historial incompleta: %1 {1:valor|valores} en lugar de %2 (%3)")),
    ("En-tête d'historique illisible : valeur %1 « %2 » (%3)", t(
        "En-tête d'historique illisible : valeur %1 « %2 » (%3)",
        "Unreadable history header: value %1 \"%2\" (%3)",
        "Unlesbarer Historienkopf: Wert %1 „%2“ (%3)",
        "Cabecera de historial ilegible: valor %1 «%2» (%3)")),
    ("Mot de passe non enregistré : mémoire insuffisante", t(
        "Mot de passe non enregistré : mémoire insuffisante", "Password not saved: not enough memory",
        "Passwort nicht gespeichert: zu wenig Speicher", "Contraseña no guardada: memoria insuficiente")),
    ("%1 octets", t("%1 {1:octet|octets}", "%1 {1:byte|bytes}", "%1 {1:Byte|Bytes}", "%1 {1:byte|bytes}")),
    # parameter files
    ("Le fichier n'existe pas.", t("Le fichier n'existe pas.", "The file does not exist.",
                                   "Die Datei existiert nicht.", "El archivo no existe.")),
    ("Fichier trop volumineux (%1, au plus %2).", t(
        "Fichier trop volumineux (%1, au plus %2).", "File too large (%1, at most %2).",
        "Datei zu groß (%1, höchstens %2).", "Archivo demasiado grande (%1, como máximo %2).")),
    ("Le fichier n'est pas valide. (Paramètre)", t(
        "Le fichier n'est pas valide. (Paramètre)", "The file is not valid. (Parameter)",
        "Die Datei ist ungültig. (Parameter)", "El archivo no es válido. (Parámetro)")),
    ("Le fichier n'est pas valide. (%1 paramètres, %2 attendus)", t(
        "Le fichier n'est pas valide. (%1 {1:paramètre|paramètres}, %2 attendus)",
        "The file is not valid. (%1 {1:parameter|parameters}, %2 expected)",
        "Die Datei ist ungültig. (%1 {1:Parameter|Parameter}, %2 erwartet)",
        "El archivo no es válido. (%1 {1:parámetro|parámetros}, se esperaban %2)")),
    ("Le fichier n'est pas valide. (plus de %1 paramètres)", t(
        "Le fichier n'est pas valide. (plus de %1 paramètres)",
        "The file is not valid. (more than %1 parameters)",
        "Die Datei ist ungültig. (mehr als %1 Parameter)",
        "El archivo no es válido. (más de %1 parámetros)")),
    ("Le fichier n'est pas valide. (CRC)", t(
        "Le fichier n'est pas valide. (CRC)", "The file is not valid. (CRC)", "Die Datei ist ungültig. (CRC)",
        "El archivo no es válido. (CRC)")),
    ("line %1: %2", t("ligne %1 : %2", "line %1: %2", "Zeile %1: %2", "línea %1: %2")),
    ("line %1 (end of file): %2", t("ligne %1 (fin du fichier) : %2", "line %1 (end of file): %2",
                                     "Zeile %1 (Dateiende): %2", "línea %1 (fin del archivo): %2")),
    # pump transfers
    ("Pas de réponse de la pompe", t("Pas de réponse du compresseur", "No answer from the pump",
                                     "Keine Antwort der Pumpe", "La bomba no responde")),
    ("Trame refusée (réponse %1)", t("Trame refusée (réponse %1)", "Frame refused (answer %1)",
                                     "Rahmen abgelehnt (Antwort %1)", "Trama rechazada (respuesta %1)")),
    ("Lecture du paramètre %1 impossible", t("Lecture du paramètre %1 impossible", "Cannot read the parameter %1",
                                             "Parameter %1 nicht lesbar", "No se puede leer el parámetro %1")),
    ("Transfert interrompu avant la première écriture", t(
        "Transfert interrompu avant la première écriture", "Transfer stopped before the first write",
        "Übertragung vor dem ersten Schreiben abgebrochen", "Transferencia interrumpida antes de la primera escritura")),
    ("Lecture de la version des paramètres impossible", t(
        "Lecture de la version des paramètres impossible", "Cannot read the parameter-set version",
        "Version der Parameter nicht lesbar", "No se puede leer la versión de los parámetros")),
    ("Ecriture du paramètre %1 sans réponse", t(
        "Écriture du paramètre %1 sans réponse", "No answer writing the parameter %1",
        "Keine Antwort beim Schreiben des Parameters %1", "Sin respuesta al escribir el parámetro %1")),
    ("Mise à jour interrompue par l'opérateur", t(
        "Mise à jour interrompue par l'opérateur", "Update stopped by the operator",
        "Update vom Bediener abgebrochen", "Actualización interrumpida por el operador")),
    ("Caractère non hexadécimal à l'octet %1 : \"%2\"", t(
        "Caractère non hexadécimal à l'octet %1 : « %2 »", "Not a hexadecimal character at byte %1: \"%2\"",
        "Kein Hexadezimalzeichen an Byte %1: „%2“", "Carácter no hexadecimal en el byte %1: «%2»")),
    ("Nombre impair de caractères (%1)", t(
        "Nombre impair de caractères (%1)", "Odd number of characters (%1)", "Ungerade Anzahl Zeichen (%1)",
        "Número impar de caracteres (%1)")),
    ("Fichier incomplet : dernière trame tronquée (octet %1 du fichier)", t(
        "Fichier incomplet : dernière trame tronquée (octet %1 du fichier)",
        "Incomplete file: last frame cut short (byte %1 of the file)",
        "Unvollständige Datei: letzter Rahmen abgeschnitten (Byte %1 der Datei)",
        "Archivo incompleto: última trama cortada (byte %1 del archivo)")),
    ("Fichier incomplet : la trame de l'octet %1 du fichier annonce %2 octets, il en reste %3", t(
        "Fichier incomplet : la trame de l'octet %1 du fichier annonce %2 {2:octet|octets}, il en reste %3",
        "Incomplete file: the frame at byte %1 of the file announces %2 {2:byte|bytes}, %3 {3:remains|remain}",
        "Unvollständige Datei: der Rahmen an Byte %1 der Datei kündigt %2 {2:Byte|Bytes} an, es {3:bleibt|bleiben} %3",
        "Archivo incompleto: la trama del byte %1 del archivo anuncia %2 {2:byte|bytes}, {3:queda|quedan} %3")),
    ("Le mode test n'a pas été détecté : veuillez refaire la manipulation.", t(
        "Le mode test n'a pas été détecté : veuillez refaire la manipulation.",
        "Test mode was not detected: please do it again.",
        "Der Testmodus wurde nicht erkannt: bitte wiederholen Sie den Vorgang.",
        "No se detectó el modo de prueba: repita la operación.")),
    ("no answer reading %1 (address %2)", t(
        "pas de réponse en lisant %1 (adresse %2)", "no answer reading %1 (address %2)",
        "keine Antwort beim Lesen von %1 (Adresse %2)", "sin respuesta al leer %1 (dirección %2)")),
    ("stopped after %1 of %2 reads", t(
        "arrêté après %1 {2:lecture|lectures} sur %2", "stopped after %1 of %2 {2:read|reads}",
        "nach %1 von %2 {2:Lesevorgang|Lesevorgängen} angehalten", "detenido tras %1 de %2 {2:lectura|lecturas}")),
    ("the pump did not enter test mode", t(
        "le compresseur n'est pas passé en mode test", "the pump did not enter test mode",
        "die Pumpe ist nicht in den Testmodus gegangen", "la bomba no entró en modo de prueba")),
    ("no answer reading the %1", t("pas de réponse en lisant %1", "no answer reading the %1",
                                   "keine Antwort beim Lesen: %1", "sin respuesta al leer: %1")),
    ("software version", t("la version du logiciel", "software version", "Softwareversion", "la versión del software")),
    ("compressor parameter-set version", t("la version des paramètres compresseur", "compressor parameter-set version",
                                           "Version der Kompressorparameter", "la versión de los parámetros del compresor")),
    ("mattress type", t("le type de support", "mattress type", "Matratzentyp", "el tipo de colchón")),
    ("mattress parameter-set version", t("la version des paramètres support", "mattress parameter-set version",
                                         "Version der Matratzenparameter", "la versión de los parámetros del colchón")),
    ("software", t("logiciel", "software", "Software", "software")),
    ("compressor", t("compresseur", "compressor", "Kompressor", "compresor")),
    ("mattress", t("support", "mattress", "Matratze", "colchón")),
    ("up to date", t("à jour", "up to date", "aktuell", "al día")),
    ("newer available", t("plus récent disponible", "newer available", "neuere verfügbar", "hay una más reciente")),
    ("no file", t("aucun fichier", "no file", "keine Datei", "ningún archivo")),
    ("unknown", t("inconnu", "unknown", "unbekannt", "desconocido")),
    # links and addresses
    ("bad baud rate in \"%1\"", t("vitesse en bauds incorrecte dans « %1 »", "bad baud rate in \"%1\"",
                                  "falsche Baudrate in „%1“", "velocidad en baudios incorrecta en «%1»")),
    ("serial address without a port name", t("adresse série sans nom de port", "serial address without a port name",
                                             "serielle Adresse ohne Portnamen", "dirección serie sin nombre de puerto")),
    ("TCP address must be tcp:HOST:PORT, not \"%1\"", t(
        "une adresse TCP s'écrit tcp:HÔTE:PORT, pas « %1 »", "TCP address must be tcp:HOST:PORT, not \"%1\"",
        "eine TCP-Adresse lautet tcp:HOST:PORT, nicht „%1“", "una dirección TCP es tcp:HOST:PUERTO, no «%1»")),
    ("\"%1\" is no device address (expected (XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HOST:PORT or replay:FILE)", t(
        "« %1 » n'est pas une adresse de compresseur (attendu (XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HÔTE:PORT ou "
        "replay:FICHIER)",
        "\"%1\" is no device address (expected (XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HOST:PORT or replay:FILE)",
        "„%1“ ist keine Geräteadresse (erwartet (XX:XX:XX:XX:XX:XX), serial:PORT, tcp:HOST:PORT oder replay:DATEI)",
        "«%1» no es una dirección de dispositivo (se espera (XX:XX:XX:XX:XX:XX), serial:PUERTO, tcp:HOST:PUERTO o "
        "replay:ARCHIVO)")),
    ("line %1: bad pause \"%2\"", t("ligne %1 : pause incorrecte « %2 »", "line %1: bad pause \"%2\"",
                                    "Zeile %1: falsche Pause „%2“", "línea %1: pausa incorrecta «%2»")),
    ("line %1: \"%2\" is not a byte", t("ligne %1 : « %2 » n'est pas un octet", "line %1: \"%2\" is not a byte",
                                        "Zeile %1: „%2“ ist kein Byte", "línea %1: «%2» no es un byte")),
    ("line %1 is longer than %2 bytes", t("la ligne %1 dépasse %2 octets", "line %1 is longer than %2 bytes",
                                          "Zeile %1 ist länger als %2 Bytes", "la línea %1 supera los %2 bytes")),
    ("Bluetooth: %1", t("Bluetooth : %1", "Bluetooth: %1", "Bluetooth: %1", "Bluetooth: %1")),
    ("Serial port %1: %2", t("Port série %1 : %2", "Serial port %1: %2", "Serielle Schnittstelle %1: %2",
                             "Puerto serie %1: %2")),
    ("TCP %1:%2: %3", t("TCP %1:%2 : %3", "TCP %1:%2: %3", "TCP %1:%2: %3", "TCP %1:%2: %3")),
    ("Cannot read capture %1: %2", t("Lecture impossible de la capture %1 : %2", "Cannot read capture %1: %2",
                                     "Mitschnitt %1 nicht lesbar: %2", "No se puede leer la captura %1: %2")),
    # Bluetooth search
    ("--simulate needs HOST:PORT[,HOST:PORT...]", t(
        "--simulate attend HÔTE:PORT[,HÔTE:PORT...]", "--simulate needs HOST:PORT[,HOST:PORT...]",
        "--simulate erwartet HOST:PORT[,HOST:PORT...]", "--simulate necesita HOST:PUERTO[,HOST:PUERTO...]")),
    ("Échec de la recherche Bluetooth : %1", t(
        "Échec de la recherche Bluetooth : %1", "Bluetooth search failed: %1", "Bluetooth-Suche fehlgeschlagen: %1",
        "La búsqueda Bluetooth falló: %1")),
    ("la radio ne cherche pas (recherche refusée)", t(
        "la radio ne cherche pas (recherche refusée)", "the radio does not search (search refused)",
        "das Funkmodul sucht nicht (Suche abgelehnt)", "la radio no busca (búsqueda rechazada)")),
    ("La recherche Bluetooth n'a pas pu démarrer", t(
        "La recherche Bluetooth n'a pas pu démarrer", "The Bluetooth search could not start",
        "Die Bluetooth-Suche konnte nicht starten", "No se pudo iniciar la búsqueda Bluetooth")),
    ("Pas de réponse de la recherche Bluetooth", t(
        "Pas de réponse de la recherche Bluetooth", "No answer from the Bluetooth search",
        "Keine Antwort von der Bluetooth-Suche", "La búsqueda Bluetooth no responde")),
    # back office
    ("--endpoint wants an http:// or https:// address, not \"%1\"", t(
        "--endpoint attend une adresse http:// ou https://, pas « %1 »",
        "--endpoint wants an http:// or https:// address, not \"%1\"",
        "--endpoint erwartet eine http://- oder https://-Adresse, nicht „%1“",
        "--endpoint necesita una dirección http:// o https://, no «%1»")),
    ("no terminal to ask the password: give it with --password-stdin", t(
        "pas de terminal pour demander le mot de passe : donnez-le avec --password-stdin",
        "no terminal to ask the password: give it with --password-stdin",
        "kein Terminal für die Passwortabfrage: geben Sie es mit --password-stdin an",
        "no hay terminal para pedir la contraseña: indíquela con --password-stdin")),
    ("Réponse trop grande (plus de %1 octets) de %2", t(
        "Réponse trop grande (plus de %1 octets) de %2", "Answer too large (more than %1 bytes) from %2",
        "Antwort zu groß (mehr als %1 Bytes) von %2", "Respuesta demasiado grande (más de %1 bytes) de %2")),
    ("Délai total dépassé (%1 s) : %2", t(
        "Délai total dépassé (%1 s) : %2", "Total time limit exceeded (%1 s): %2",
        "Gesamtzeitlimit überschritten (%1 s): %2", "Plazo total superado (%1 s): %2")),
    ("Délai dépassé : %1", t("Délai dépassé : %1", "Time limit exceeded: %1", "Zeitlimit überschritten: %1",
                             "Plazo superado: %1")),
    ("Annulé par le technicien : %1", t("Annulé par le technicien : %1", "Cancelled by the technician: %1",
                                        "Vom Techniker abgebrochen: %1", "Cancelado por el técnico: %1")),
    ("Réponse interrompue (HTTP %1, %2) : %3", t(
        "Réponse interrompue (HTTP %1, %2) : %3", "Answer cut short (HTTP %1, %2): %3",
        "Antwort abgebrochen (HTTP %1, %2): %3", "Respuesta interrumpida (HTTP %1, %2): %3")),
    ("Erreur HTTP %1 (redirection refusée) : %2", t(
        "Erreur HTTP %1 (redirection refusée) : %2", "HTTP error %1 (redirection refused): %2",
        "HTTP-Fehler %1 (Umleitung abgelehnt): %2", "Error HTTP %1 (redirección rechazada): %2")),
    ("Erreur HTTP %1 : %2", t("Erreur HTTP %1 : %2", "HTTP error %1: %2", "HTTP-Fehler %1: %2", "Error HTTP %1: %2")),
    ("Adresse invalide : \"%1\"", t("Adresse invalide : « %1 »", "Invalid address: \"%1\"", "Ungültige Adresse: „%1“",
                                    "Dirección no válida: «%1»")),
    ("Impossible d'écrire \"%1\" : %2", t("Impossible d'écrire « %1 » : %2", "Cannot write \"%1\": %2",
                                          "„%1“ kann nicht geschrieben werden: %2", "No se puede escribir «%1»: %2")),
    ("Réponse SOAP illisible : %1", t("Réponse SOAP illisible : %1", "Unreadable SOAP answer: %1",
                                      "Unlesbare SOAP-Antwort: %1", "Respuesta SOAP ilegible: %1")),
    ("document tronqué", t("document tronqué", "document cut short", "Dokument abgeschnitten", "documento truncado")),
    ("DTD refusée", t("DTD refusée", "DTD refused", "DTD abgelehnt", "DTD rechazada")),
    ("entité inconnue", t("entité inconnue", "unknown entity", "unbekannte Entität", "entidad desconocida")),
    ("contenu après l'enveloppe", t("contenu après l'enveloppe", "content after the envelope",
                                    "Inhalt nach dem Umschlag", "contenido tras el sobre")),
    ("trop d'éléments", t("trop d'éléments", "too many elements", "zu viele Elemente", "demasiados elementos")),
    ("Identifiant de technicien invalide : \"%1\"", t(
        "Identifiant de technicien invalide : « %1 »", "Invalid technician identifier: \"%1\"",
        "Ungültige Technikerkennung: „%1“", "Identificador de técnico no válido: «%1»")),
    ("%1 n'est pas un historique : ligne %2 illisible", t(
        "%1 n'est pas un historique : ligne %2 illisible", "%1 is not a history: line %2 unreadable",
        "%1 ist keine Historie: Zeile %2 unlesbar", "%1 no es un historial: línea %2 ilegible")),
    ("%1 n'est pas un historique : %2", t("%1 n'est pas un historique : %2", "%1 is not a history: %2",
                                          "%1 ist keine Historie: %2", "%1 no es un historial: %2")),
    ("%1 n'est pas un fichier de test : deux lignes attendues, les %2 noms de champ puis leurs valeurs", t(
        "%1 n'est pas un fichier de test : deux lignes attendues, les %2 noms de champ puis leurs valeurs",
        "%1 is not a test file: two lines expected, the %2 field names then their values",
        "%1 ist keine Testdatei: zwei Zeilen erwartet, die %2 Feldnamen und dann ihre Werte",
        "%1 no es un archivo de prueba: se esperan dos líneas, los %2 nombres de campo y luego sus valores")),
    ("%1 n'est pas un fichier de test : %2 valeurs au lieu de %3", t(
        "%1 n'est pas un fichier de test : %2 {2:valeur|valeurs} au lieu de %3",
        "%1 is not a test file: %2 {2:value|values} instead of %3",
        "%1 ist keine Testdatei: %2 {2:Wert|Werte} statt %3",
        "%1 no es un archivo de prueba: %2 {2:valor|valores} en lugar de %3")),
    ("self-update: on (release key built in)", t(
        "mise à jour automatique : active (clé de publication intégrée)", "self-update: on (release key built in)",
        "Selbstaktualisierung: an (Veröffentlichungsschlüssel eingebaut)",
        "actualización automática: activa (clave de publicación integrada)")),
    ("self-update: off (built without a release key)", t(
        "mise à jour automatique : inactive (construit sans clé de publication)",
        "self-update: off (built without a release key)",
        "Selbstaktualisierung: aus (ohne Veröffentlichungsschlüssel gebaut)",
        "actualización automática: inactiva (compilado sin clave de publicación)")),
    # system texts of the platform libraries
    ("No such file or directory", t("Fichier ou dossier introuvable", "No such file or directory",
                                    "Datei oder Verzeichnis nicht gefunden", "No existe el archivo o el directorio")),
    ("Permission denied", t("Permission refusée", "Permission denied", "Keine Berechtigung", "Permiso denegado")),
    ("Connection refused", t("Connexion refusée", "Connection refused", "Verbindung abgelehnt", "Conexión rechazada")),
    ("The remote host closed the connection", t(
        "L'hôte distant a fermé la connexion", "The remote host closed the connection",
        "Die Gegenstelle hat die Verbindung geschlossen", "El equipo remoto cerró la conexión")),
    ("Host not found", t("Hôte introuvable", "Host not found", "Host nicht gefunden", "Host no encontrado")),
    ("Network unreachable", t("Réseau injoignable", "Network unreachable", "Netzwerk nicht erreichbar",
                              "Red inaccesible")),
    ("Socket operation timed out", t("Délai de connexion dépassé", "Socket operation timed out",
                                     "Zeitüberschreitung der Verbindung", "Tiempo de conexión agotado")),
    ("Unknown error", t("Erreur inconnue", "Unknown error", "Unbekannter Fehler", "Error desconocido")),
    ("Is a directory", t("C'est un dossier", "Is a directory", "Ist ein Verzeichnis", "Es un directorio")),
    ("No space left on device", t("Plus de place sur le disque", "No space left on device",
                                  "Kein Platz mehr auf dem Gerät", "No queda espacio en el dispositivo")),
    ("Le registre des interventions %1 est d'une version plus récente (%2) que celle que ce programme connaît (%3) : il n'est pas modifié.", t(
        "Le registre des interventions %1 est d'une version plus récente (%2) que celle que ce programme connaît (%3) : il n'est pas modifié.",
        "The service record %1 is of a newer version (%2) than this program knows (%3): it is left unchanged.",
        "Das Einsatzregister %1 hat eine neuere Version (%2) als dieses Programm kennt (%3): es bleibt unverändert.",
        "El registro de intervenciones %1 es de una versión más reciente (%2) que la que conoce este programa (%3): no se modifica.")),
    ("Le registre des interventions %1 était endommagé (%2) : il est mis de côté sous le nom %3 et un nouveau registre est commencé à partir des fichiers.", t(
        "Le registre des interventions %1 était endommagé (%2) : il est mis de côté sous le nom %3 et un nouveau registre est commencé à partir des fichiers.",
        "The service record %1 was damaged (%2): it is set aside as %3 and a new record is started from the files.",
        "Das Einsatzregister %1 war beschädigt (%2): es wird als %3 beiseitegelegt und ein neues Register aus den Dateien begonnen.",
        "El registro de intervenciones %1 estaba dañado (%2): se aparta con el nombre %3 y se empieza uno nuevo a partir de los archivos.")),
    ("Le registre des interventions %1 ne peut être ouvert : %2", t(
        "Le registre des interventions %1 ne peut être ouvert : %2",
        "The service record %1 cannot be opened: %2",
        "Das Einsatzregister %1 kann nicht geöffnet werden: %2",
        "No se puede abrir el registro de intervenciones %1: %2")),
    ("Le registre des interventions %1 est endommagé (%2) et ne peut être mis de côté.", t(
        "Le registre des interventions %1 est endommagé (%2) et ne peut être mis de côté.",
        "The service record %1 is damaged (%2) and cannot be set aside.",
        "Das Einsatzregister %1 ist beschädigt (%2) und kann nicht beiseitegelegt werden.",
        "El registro de intervenciones %1 está dañado (%2) y no se puede apartar.")),
    ("L'intervention %1 n'est pas dans le registre.", t(
        "L'intervention %1 n'est pas dans le registre.", "Visit %1 is not in the record.",
        "Einsatz %1 ist nicht im Register.", "La intervención %1 no está en el registro.")),
    ("Écriture impossible de %1", t("Écriture impossible de %1", "Cannot write %1", "%1 kann nicht geschrieben werden",
                                    "No se puede escribir %1")),
    # the most general form last: a reason after a place
    ("%1 : %2", t("%1 : %2", "%1: %2", "%1: %2", "%1: %2")),
]

# ---------------------------------------------------------------- service record in the window
# The pumps section, the history timeline and the visit sheet buttons (kept
# together to ease merging with other blocks).
RECORD_UI_LANGUAGE = [
    ("btnPumps", t("&POMPES", "&PUMPS", "&PUMPEN", "&BOMBAS")),
]

RECORD_UI_MESSAGES = [
    # history timeline and table
    ("StrTimelineMode", t("Mode", "Mode", "Modus", "Modo")),
    ("StrTimelineAngle", t("Angle", "Angle", "Winkel", "Ángulo")),
    ("StrTimelineFirmness", t("Fermeté", "Firmness", "Festigkeit", "Firmeza")),
    ("StrTimelineName", t("Chronologie de l'historique", "History timeline", "Zeitleiste des Verlaufs",
                          "Cronología del historial")),
    ("StrTimelineOtherAlarm", t("Autre alarme", "Other alarm", "Sonstiger Alarm", "Otra alarma")),
    ("StrTimelineAlarmTip", t("%1 : %2 ici (%3 h), %4 en tout", "%1: %2 here (%3 h), %4 in all",
                              "%1: %2 hier (%3 h), %4 insgesamt", "%1: %2 aquí (%3 h), %4 en total")),
    ("StrHistoryColDate", t("Date estimée", "Estimated date", "Geschätztes Datum", "Fecha estimada")),
    ("StrHistoryDateHint", t(
        "La pompe ne compte que ses heures de fonctionnement : l'événement a eu lieu à cette date ou avant, "
        "si la pompe a été arrêtée entre-temps",
        "The pump only counts its operating hours: the event happened on this date, or earlier if the pump "
        "was switched off in between",
        "Die Pumpe zählt nur ihre Betriebsstunden: Das Ereignis fand zu diesem Datum statt oder früher, "
        "falls die Pumpe zwischendurch ausgeschaltet war",
        "La bomba solo cuenta sus horas de funcionamiento: el evento ocurrió en esta fecha, o antes si la "
        "bomba se apagó entretanto")),
    ("StrHistoryFilter", t("&Afficher :", "&Show:", "&Anzeigen:", "&Mostrar:")),
    ("StrHistoryFilterAll", t("Tous les événements", "All events", "Alle Ereignisse", "Todos los eventos")),
    ("StrHistoryFilterAlarm", t("Alarmes", "Alarms", "Alarme", "Alarmas")),
    ("StrHistoryFilterMode", t("Modes", "Modes", "Modi", "Modos")),
    ("StrHistoryFilterAngle", t("Angles", "Angles", "Winkel", "Ángulos")),
    ("StrHistoryFilterSupport", t("Changements de support", "Mattress changes", "Matratzenwechsel",
                                  "Cambios de colchón")),
    # pumps section
    ("StrPumpsSearch", t("&Rechercher un n° de série :", "&Search a serial number:", "Seriennummer &suchen:",
                         "&Buscar un n.º de serie:")),
    ("StrPumpsSearchHint", t("n° de série", "serial number", "Seriennummer", "n.º de serie")),
    ("StrPumpsColSerial", t("N° de série", "Serial no.", "Seriennr.", "N.º de serie")),
    ("StrPumpsColCompressor", t("Compresseur", "Compressor", "Kompressor", "Compresor")),
    ("StrPumpsColMattress", t("Support", "Mattress", "Matratze", "Colchón")),
    ("StrPumpsColVisits", t("Visites", "Visits", "Besuche", "Visitas")),
    ("StrPumpsColLastVisit", t("Dernière visite", "Last visit", "Letzter Besuch", "Última visita")),
    ("StrPumpsColTechnician", t("Technicien", "Technician", "Techniker", "Técnico")),
    ("StrPumpsColVerdict", t("Verdict", "Verdict", "Ergebnis", "Veredicto")),
    ("StrVerdictConform", t("Conforme", "Conform", "Konform", "Conforme")),
    ("StrVerdictNotConform", t("Non conforme", "Not conform", "Nicht konform", "No conforme")),
    ("StrPumpsUnavailable", t("Registre des visites indisponible : %1", "Service record unavailable: %1",
                              "Servicebuch nicht verfügbar: %1", "Registro de visitas no disponible: %1")),
    ("StrPumpsNone", t(
        "Aucune pompe dans le registre : chaque historique, test, maintenance ou rapport d'une visite s'y inscrit.",
        "No pump in the record yet: every history, test, maintenance and report of a visit is written to it.",
        "Noch keine Pumpe im Servicebuch: Jeder Verlauf, Test, jede Wartung und jeder Bericht eines Besuchs "
        "wird dort eingetragen.",
        "Ninguna bomba en el registro: cada historial, prueba, mantenimiento o informe de una visita se anota "
        "en él.")),
    ("StrPumpsChoose", t("Choisissez une pompe dans la liste.", "Choose a pump in the list.",
                         "Wählen Sie eine Pumpe in der Liste.", "Elija una bomba en la lista.")),
    ("StrPumpsTitlePump", t("Pompe %1", "Pump %1", "Pumpe %1", "Bomba %1")),
    ("StrPumpsTitleCompressor", t("compresseur %1", "compressor %1", "Kompressor %1", "compresor %1")),
    ("StrPumpsTitleMattress", t("support %1", "mattress %1", "Matratze %1", "colchón %1")),
    ("StrPumpsTabTrend", t("&Mesures", "&Measurements", "&Messwerte", "&Medidas")),
    ("StrPumpsTabAlarms", t("A&larmes par semaine", "A&larms per week", "A&larme pro Woche",
                            "A&larmas por semana")),
    ("StrPumpsTabVisits", t("&Visites", "&Visits", "&Besuche", "&Visitas")),
    ("StrPumpsCheck", t("&Contrôle :", "&Check:", "&Kontrolle:", "&Control:")),
    ("StrPumpsNoTrend", t("Aucune mesure chiffrée pour ce compresseur", "No measured value for this pump",
                          "Kein Messwert für diese Pumpe", "Ninguna medida para esta bomba")),
    ("StrPumpsMeasured", t("Mesure", "Measured", "Messwert", "Medida")),
    ("StrPumpsLimitMax", t("Limite haute", "Upper limit", "Obergrenze", "Límite superior")),
    ("StrPumpsLimitMin", t("Limite basse", "Lower limit", "Untergrenze", "Límite inferior")),
    ("StrPumpsNoAlarm", t("Aucune alarme dans ses historiques", "No alarm in its histories",
                          "Kein Alarm in ihren Verläufen", "Ninguna alarma en sus historiales")),
    ("StrPumpsNoCharts", t("Graphiques indisponibles : %1", "Charts unavailable: %1", "Diagramme nicht verfügbar: %1",
                           "Gráficos no disponibles: %1")),
    ("StrPumpsAlarmsTitle", t("Alarmes par semaine", "Alarms per week", "Alarme pro Woche", "Alarmas por semana")),
    ("StrVisitsColDate", t("Date", "Date", "Datum", "Fecha")),
    ("StrVisitsColHistories", t("Historiques", "Histories", "Verläufe", "Historiales")),
    ("StrVisitsColTests", t("Tests", "Tests", "Tests", "Pruebas")),
    ("StrVisitsColMaintenance", t("Maintenances", "Maintenance", "Wartungen", "Mantenimientos")),
    ("StrVisitsColReports", t("Rapports", "Reports", "Berichte", "Informes")),
    ("StrCheck_software", t("Version logiciel", "Software version", "Softwareversion", "Versión del software")),
    ("StrCheck_compressorParams", t("Paramètrage compresseur", "Compressor settings", "Kompressorparameter",
                                    "Parámetros del compresor")),
    ("StrCheck_mattressCom", t("Liaison support (erreurs)", "Mattress link (errors)",
                               "Matratzenverbindung (Fehler)", "Conexión del colchón (errores)")),
    ("StrCheck_mattressParams", t("Paramètrage support", "Mattress settings", "Matratzenparameter",
                                  "Parámetros del colchón")),
    ("StrCheck_distributor", t("Positionnement distributeur", "Distributor positioning", "Verteilerstellung",
                               "Posicionamiento del distribuidor")),
    ("StrCheck_pump", t("Pompe (écart de pression)", "Pump (pressure rise)", "Pumpe (Druckanstieg)",
                        "Bomba (aumento de presión)")),
    ("StrCheck_inflate", t("Gonflage", "Inflation", "Befüllung", "Inflado")),
    ("StrCheck_leak", t("Fuite compresseur", "Compressor leak", "Kompressor-Dichtheit", "Fuga del compresor")),
    ("StrCheck_deflate", t("Dégonflage", "Deflation", "Entleerung", "Desinflado")),
    # visit sheet and record messages
    ("StrVisitSheetButton", t("&Fiche de visite (PDF)", "&Visit sheet (PDF)", "Besuch&sblatt (PDF)",
                              "Hoja de &visita (PDF)")),
    ("StrVisitSheetTitle", t("Enregistrer la fiche de visite", "Save the visit sheet", "Besuchsblatt speichern",
                             "Guardar la hoja de visita")),
    ("StrVisitSheetSaved", t("Fiche de visite enregistrée : %1", "Visit sheet saved: %1",
                             "Besuchsblatt gespeichert: %1", "Hoja de visita guardada: %1")),
    ("StrVisitSheetFailed", t("La fiche de visite n'a pas pu être écrite : %1", "The visit sheet could not be "
                              "written: %1", "Das Besuchsblatt konnte nicht geschrieben werden: %1",
                              "No se pudo escribir la hoja de visita: %1")),
    ("StrVisitSheetNoVisit", t("Cette visite n'est pas dans le registre des visites.",
                               "This visit is not in the service record.",
                               "Dieser Besuch ist nicht im Servicebuch.",
                               "Esta visita no está en el registro de visitas.")),
    ("StrRecordUnavailable", t("Registre des visites indisponible : %1", "Service record unavailable: %1",
                               "Servicebuch nicht verfügbar: %1", "Registro de visitas no disponible: %1")),
    ("StrRecordSetAside", t(
        "Registre des visites endommagé, mis de côté sous %1 : refait avec %2 historiques et %3 tests du dossier "
        "de données",
        "Service record damaged, set aside as %1: made again from %2 histories and %3 tests of the data folder",
        "Servicebuch beschädigt, beiseitegelegt als %1: neu erstellt aus %2 Verläufen und %3 Tests des "
        "Datenordners",
        "Registro de visitas dañado, apartado como %1: rehecho con %2 historiales y %3 pruebas de la carpeta de "
        "datos")),
    ("StrRecordImported", t(
        "Registre des visites créé avec %1 historiques et %2 tests du dossier de données",
        "Service record created with %1 histories and %2 tests of the data folder",
        "Servicebuch erstellt mit %1 Verläufen und %2 Tests des Datenordners",
        "Registro de visitas creado con %1 historiales y %2 pruebas de la carpeta de datos")),
    ("StrRecordWriteFailed", t("Le registre des visites n'a pas pu être complété : %1",
                               "The service record could not be completed: %1",
                               "Das Servicebuch konnte nicht ergänzt werden: %1",
                               "No se pudo completar el registro de visitas: %1")),
]

CLI_TEXTS = (CLI_GENERAL + CLI_DEVICE + CLI_TECHNICIAN + CLI_DECODE + CLI_MONITOR + CLI_HISTORY_FILE + CLI_COMMAND
             + CLI_COUNTER + CLI_DEVICES + CLI_FIRMWARE + CLI_HISTORY + CLI_LOGIN + CLI_PARAMS + CLI_REPORT + CLI_SELECT
             + CLI_SEND_PASS + CLI_UPDATE_FILES + CLI_TEST + CLI_VERSIONS + CLI_RECORD)

FILES = {
    "main.ini": [("LANGUAGE", MAIN_LANGUAGE + MAINTENANCE_LANGUAGE + SCREEN_LANGUAGE + RECORD_UI_LANGUAGE),
                 ("IMAGE", MAIN_IMAGE),
                 ("MESSAGE", MAIN_MESSAGES + REPORT + MAINTENANCE_MESSAGES + SCREEN_MESSAGES + RECORD_UI_MESSAGES
                  + KEYBOARD_MESSAGES)],
    "login.ini": [("LANGUAGE", LOGIN_LANGUAGE), ("MESSAGE", LOGIN_MESSAGES + KEYBOARD_MESSAGES)],
    "Configuration.ini": [("LANGUAGE", CONFIG_LANGUAGE), ("MESSAGE", CONFIG_MESSAGES)],
    "misc.ini": [("MESSAGE", MISC_MESSAGES)],
    "cli.ini": [("CLI", CLI_TEXTS), ("CORE", CLI_CORE)],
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
                # A key line is cut at its first "=" and read trimmed.
                if "=" in key or key != key.strip() or key[0] in ";[":
                    raise SystemExit(f"{name} [{section}] {key}: not a usable key")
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
                    if name == "cli.ini":
                        # Lines are read trimmed: spaces at either end are written "\s".
                        core = value.strip(" ")
                        lead = len(value) - len(value.lstrip(" "))
                        trail = len(value) - len(value.rstrip(" "))
                        value = "\\s" * lead + core + "\\s" * trail
                    lines.append(f"{key}={value}")
            (folder / name).write_bytes(("\r\n".join(lines) + "\r\n").encode("utf-8"))
        write_glossary(code, folder)
    (ROOT / "lang" / "keys.txt").write_text("\n".join(key_lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
